/*
 * Converts the monster data authored on track pieces into Lua tables and exposes the run-track
 * types to scripts. GetMonsterDataLua sorts the entries by trigger type into a create and a fight
 * group, with AddToGroup adding one track point and MonsterTable one monster. All tables come from
 * NewTable, so a running script environment is needed; without one the result is an invalid table.
 * Trigger contacts take a separate path, straight from OnTriggerEnter to the script function that
 * was set.
 */
#include "actors/MainRunData.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "script/ScriptHost.h"

namespace tessary {
namespace {

LuaTable MonsterTable(const MonsterCfg& cfg) {
    LuaTable monster = MainRunMonster::NewTable();
    LuaTable position = MainRunMonster::NewTable();
    position.Set("x", cfg.monsterTarget.x);
    position.Set("y", cfg.monsterTarget.y);
    position.Set("z", cfg.monsterTarget.z);
    monster.Set("npcId", cfg.npcId);
    monster.Set("position", position);
    return monster;
}

// Adds one entry under its pointIndex and raises the group's count. An entry with pointIndex 4 and
// two monsters becomes group[4] = {m1, m2}. The count is of entries added, not of distinct keys:
// two entries with the same pointIndex leave the later table at that key and a count of 2.
void AddToGroup(LuaTable& group, const MonsterData& entry) {
    LuaTable point = MainRunMonster::NewTable();
    // Lua lists start at 1, so monsterCfg[0] goes to key 1.
    for (std::size_t i = 0; i < entry.monsterCfg.size(); ++i)
        point.Set(static_cast<std::int64_t>(i + 1), MonsterTable(entry.monsterCfg[i]));
    group.Set("count", group.Get<int>("count").value_or(0) + 1);
    group.Set(static_cast<std::int64_t>(entry.pointIndex), point);
}

}  // namespace

std::shared_ptr<MonsterData> MainRunMonster::GetMonsterData(int index) const {
    // The range is tested while the index is still signed; a negative one cast first would become
    // a huge size_t.
    if (index < 0 || index >= Count()) return nullptr;
    return monsterData[static_cast<std::size_t>(index)];
}

LuaTable MainRunMonster::NewTable() {
    LuaEnv* env = ScriptHost::Get();
    return env ? env->NewTable() : LuaTable();
}

LuaTable MainRunMonster::GetMonsterDataLua() const {
    LuaTable root = NewTable();
    // One check covers the tables made below, which come from the same environment.
    if (!root.IsValid()) return root;
    LuaTable create = NewTable();
    LuaTable fight = NewTable();
    create.Set("count", 0);
    fight.Set("count", 0);
    // The groups are attached while still empty and filled afterwards. This relies on LuaTable
    // referring to the script's table, not holding a copy.
    root.Set("create", create);
    root.Set("fight", fight);
    int counted = 0;
    for (const auto& entry : monsterData) {
        if (!entry) continue;
        // Null entries are not counted, so the number in the error below is a position among the
        // present ones: for {A, null, B} with a bad B it reports 2, not 3.
        ++counted;
        switch (entry->triggerType) {
            case MainRunTriggerType::Create: AddToGroup(create, *entry); break;
            case MainRunTriggerType::Fight: AddToGroup(fight, *entry); break;
            case MainRunTriggerType::CreateAndFight:
                // Each call builds its own tables, so a script that changes the create group does
                // not alter the fight group.
                AddToGroup(create, *entry);
                AddToGroup(fight, *entry);
                break;
            // A type outside the enum, possible since it is authored as data, puts the entry in
            // neither group; the remaining entries are still processed.
            default: Log::ErrorF("配置错误 第{0}个触发类型错误", counted); break;
        }
    }
    return root;
}

void MainRunPlayerTrigger::OnTriggerEnter(Component& other) {
    // Contacts before SetTriggerAction has supplied a function are ignored.
    if (action_.IsValid()) action_.Call(Handle<SceneObject>(other.sceneObject()));
}

void MonsterCfg::Reflect(ClassBuilder<MonsterCfg>& c) {
    c.ValueType();
    c.Doc("One monster of a track point: its NPC id and position.");
    c.Constructor<>();
    c.Field("npcId", &MonsterCfg::npcId);
    c.Field("monsterTarget", &MonsterCfg::monsterTarget);
}

void MonsterData::Reflect(ClassBuilder<MonsterData>& c) {
    c.Doc("The monsters of one track point and what happens there.");
    c.Constructor<>();
    c.Field("triggerType", &MonsterData::triggerType);
    c.Field("pointIndex", &MonsterData::pointIndex);
    // GetMonsterDataLua leaves this value out of its table; scripts read it from the entry itself.
    c.Field("fogTriggerId", &MonsterData::fogTriggerId);
    c.Field("monsterCfg", &MonsterData::monsterCfg);
    c.Property("Count", &MonsterData::Count);
}

void MainRunMonster::Reflect(ClassBuilder<MainRunMonster>& c) {
    c.Doc("Per track point, the monsters to create and to fight; GetMonsterDataLua gives them as a table.");
    c.Field("monsterData", &MainRunMonster::monsterData).Usage(kUsageDefault).Doc("authored; entries may be null");
    c.Property("Count", &MainRunMonster::Count);
    c.Method("GetMonsterData", &MainRunMonster::GetMonsterData).Args({"index"});
    c.StaticMethod("NewTable", &MainRunMonster::NewTable);
    c.Method("GetMonsterDataLua", &MainRunMonster::GetMonsterDataLua);
}

namespace MainRun {

// Inside MainRun the plain name MonsterData means this placement struct, not the track-point class
// registered above.
void MonsterData::Reflect(ClassBuilder<MonsterData>& c) {
    c.ValueType();
    c.Doc("A placement: NPC id, position and Euler angles.");
    c.Constructor<>();
    c.Field("NpcId", &MonsterData::NpcId);
    c.Field("Position", &MonsterData::Position);
    c.Field("EulerAngles", &MonsterData::EulerAngles);
}

void MainRunTriggerItem::Reflect(ClassBuilder<MainRunTriggerItem>& c) {
    c.Doc("A run-track trigger object with monster and box placements.");
    c.Field("_triggerType", &MainRunTriggerItem::_triggerType);
    c.Field("monsters", &MainRunTriggerItem::monsters);
    // BoxData is an alias of MonsterData, so the registration above serves both lists.
    c.Field("boxes", &MainRunTriggerItem::boxes);
    c.Property("TriggerType", &MainRunTriggerItem::TriggerType);
    c.Property("CacheTransform", &MainRunTriggerItem::CacheTransform);
    c.Method("GetMonsters", &MainRunTriggerItem::GetMonsters);
    c.Method("GetBoxData", &MainRunTriggerItem::GetBoxData);
}

}  // namespace MainRun

void MainRunPlayerTrigger::Reflect(ClassBuilder<MainRunPlayerTrigger>& c) {
    c.Doc("The player's trigger volume: calls its action with every object it touches.");
    c.Method("SetTriggerAction", &MainRunPlayerTrigger::SetTriggerAction).Args({"item"});
}

}  // namespace tessary
