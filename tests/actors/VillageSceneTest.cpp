// [actors] The sample village: its template wires an NPC volume, an idle wander, clip events, a
// shake and the day/night lamps to the script chunks.
#include <fstream>
#include <sstream>

#include "actors/NpcHook.h"
#include "actors/ShakeComponent.h"
#include "actors/TweenChange.h"
#include "platform/serial/SceneTemplate.h"
#include "ScriptedActorFixture.h"

namespace tessary::actors_test {
namespace {

using VillageSceneTest = ScriptedActorFixture;

// Loads the sample village from its template file, replaces the script handlers with recorders and
// lets the scene run, so it checks the wiring in the template along with the components. Events
// raised by the scene call Lua functions, which append to the fixture's log; the test then
// searches that text.
TEST_F(VillageSceneTest, TheVillageTemplateRelaysItsEventsToTheScripts) {
    const std::string file = std::string(TESSARY_SOURCE_DIR) + "/sample/content/Assets/Build/Adventure/Village.prefab";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto scene = SceneTemplate::Parse(text.str(), "Village.prefab", error);
    ASSERT_TRUE(scene) << error;
    SceneObject* root = scene->Instantiate(world_, nullptr);
    ASSERT_NE(root, nullptr);
    // Defined before the first frame, so the handlers exist when the events begin. Trigger notes
    // carry the NPC's id; clip and state events repeat, so each is noted only the first time.
    Lua(R"(
        NpcTrigger, AnimationEvent = {}, {}
        for _, n in ipairs({"TriggerEnter", "TriggerExit"}) do
            NpcTrigger[n] = function() note(n, native.LuaUtil.TriggerNpcArg.NpcId) end
        end
        for _, n in ipairs({"PlaySound", "CameraShake", "ActionEnd", "OnStateEnter", "OnStateExit"}) do
            AnimationEvent[n] = function() if not seen then seen = {} end if not seen[n] then seen[n] = true note(n) end end
        end)");
    auto* hook = root->transform()->Find("Elder")->sceneObject()->GetComponent<NpcHook>();
    // The wander is measured from this centre, so it is set to the NPC's own place before
    // StartStatus.
    hook->SetCenterPosition(hook->transform()->position());
    hook->StartStatus();
    // 2 s, long enough for the volume to be both entered and left and for the clip events to fire.
    Frames(100);
    const std::string log = TakeLog();
    for (const char* expected : {"TriggerEnter 101", "TriggerExit 101", "PlaySound", "CameraShake", "ActionEnd",
                                 "OnStateEnter", "OnStateExit"})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << " in " << log;
    // The wander may not stray more than 0.5 from its centre; the small addition absorbs rounding.
    EXPECT_LE(Vector3::Distance(hook->transform()->position(), hook->_centerPosition), 0.5f + 1e-4f);
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u) << log_->Text();
}

}  // namespace
}  // namespace tessary::actors_test
