// [actors] Run-track monster data handed to the scripts as a Lua table.
#include <memory>

#include "actors/MainRunData.h"
#include "platform/serial/SceneTemplate.h"
#include "ScriptedActorFixture.h"

namespace tessary::actors_test {
namespace {

using MainRunDataTest = ScriptedActorFixture;

// Checks that a track piece's monster entries reach scripts as create and fight tables keyed by
// point index, and that entries can also be loaded from a JSON template. Entry builds one shared
// entry, from which the first test fills the list by hand before a script reads it back as one
// formatted string. The second test takes its list from the parser and goes through the index
// lookup instead.
std::shared_ptr<MonsterData> Entry(MainRunTriggerType type, int point, std::vector<MonsterCfg> monsters) {
    auto e = std::make_shared<MonsterData>();
    e->triggerType = type;
    e->pointIndex = point;
    e->monsterCfg = std::move(monsters);
    return e;
}

TEST_F(MainRunDataTest, TheTrackDataReachesTheScriptsAsATable) {
    auto* run = world_.CreateObject("Piece")->AddComponent<MainRunMonster>();
    // Create counts three entries, the two at point 1 and the one at point 5, while fight counts
    // two, at points 5 and 2. A count is therefore the number of entries accepted, not of keys in
    // the table.
    run->monsterData = {
        Entry(MainRunTriggerType::Create, 1, {{11, {1, 2, 3}}, {12, {4, 5, 6}}}),
        Entry(MainRunTriggerType::Create, 1, {{13, {7, 8, 9}}}),  // same point: replaces, still counts
        nullptr,                                                   // skipped, not counted
        Entry(MainRunTriggerType::CreateAndFight, 5, {}),
        Entry(static_cast<MainRunTriggerType>(9), 6, {{99, {}}}),
        Entry(MainRunTriggerType::Fight, 2, {{21, {0, 0, -1}}}),
    };
    ASSERT_TRUE(ScriptHost::env->SetGlobal("run", run));
    const LuaResult r = Lua(R"(
        local t = run:GetMonsterDataLua()
        local c, f = t.create, t.fight
        local m = c[1][1]
        return string.format("%d %d | %d %d %.0f,%.0f,%.0f | %d %d | %d %d | %s %s",
            c.count, f.count, #c[1], m.npcId, m.position.x, m.position.y, m.position.z,
            #c[5], #f[5], f[2][1].npcId, math.type(f[2][1].position.z) == "float" and 1 or 0,
            tostring(c[6]), tostring(f[6]))
    )");
    // Point 5 has no monsters but must still hold an empty table in both, since taking the length
    // of nil would raise an error. Type 9 lands in neither table, and the coordinate must arrive
    // as a Lua float even for a whole number.
    EXPECT_EQ(r.values.at(0).AsString(), "3 2 | 1 13 7,8,9 | 0 0 | 21 1 | nil nil");
    EXPECT_EQ(LogCount("配置错误 第4个触发类型错误"), 1) << log_->Text();
}

TEST_F(MainRunDataTest, EntriesAreReadFromATemplateAndLookedUpByIndex) {
    std::string error;
    const auto scene = SceneTemplate::Parse(R"({"name": "Piece", "components": [{"type": "MainRunMonster",
        "fields": {"monsterData": [{"triggerType": 2, "pointIndex": 4, "fogTriggerId": 3,
            "monsterCfg": [{"npcId": 5, "monsterTarget": {"x": 1, "y": 0, "z": 2}}]}]}}]})",
                                            "Piece.prefab", error);
    ASSERT_TRUE(scene) << error;
    auto* run = scene->Instantiate(world_, nullptr)->GetComponent<MainRunMonster>();
    ASSERT_EQ(run->Count(), 1);
    EXPECT_EQ(run->GetMonsterData(0)->Count(), 1);
    EXPECT_EQ(run->GetMonsterData(0)->triggerType, MainRunTriggerType::Fight);
    // An index past the end or below zero gives null rather than an error.
    EXPECT_EQ(run->GetMonsterData(1), nullptr);
    EXPECT_EQ(run->GetMonsterData(-1), nullptr);
}

}  // namespace
}  // namespace tessary::actors_test
