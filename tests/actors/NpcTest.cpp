// [actors] NPC trigger volumes and their chunks, mask zones, idle wandering and hook-path points.
#include <cmath>

#include "actors/AdventureChangeMask.h"
#include "actors/HookData.h"
#include "actors/MainRunData.h"
#include "actors/NpcCollider.h"
#include "actors/NpcHook.h"
#include "actors/NpcTrigger.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/render/Camera.h"
#include "platform/path/WaypointPath.h"
#include "platform/physics/PrimitiveColliders.h"
#include "script/LuaUtil.h"
#include "ScriptedActorFixture.h"

namespace tessary::actors_test {
namespace {

// Drives NPC trigger volumes, mask zones, the idle wanderer, hook paths and the runner's trigger,
// mostly through what scripts see or where objects end up. The constructor installs script
// handlers that note each call with the arguments found in the native slots, and the tests take
// and compare that log after a physics step. MakeNpc and MakeWalker supply the volumes and the
// bodies that enter them. The wanderer has a fixture of its own on top, whose tests advance frames
// and read the hook's status and position.
class NpcTest : public ScriptedActorFixture {
protected:
    NpcTest() {
        // The handlers take no parameters: the NPC or the mask values lie in shared slots that
        // must be filled before the call. The mask arguments are indexed from 0.
        Lua(R"(
            NpcTrigger = {}
            function NpcTrigger.TriggerEnter() note("enter", native.LuaUtil.TriggerNpcArg.NpcId) end
            function NpcTrigger.TriggerExit() note("exit", native.LuaUtil.TriggerNpcArg.NpcId) end
            function NpcTrigger.TriggerChangeMask()
                local a = native.LuaUtil.triggerArgs
                note("mask", a[0], string.format("%.1f,%.1f", a[1].r, a[1].g))
            end)");
    }

    // An NPC at x with a 2 x 2 x 2 trigger volume on a child.
    NpcTrigger* MakeNpc(int id, float x) {
        SceneObject* npc = world_.CreateObject("Npc" + std::to_string(id));
        npc->transform()->SetPosition({x, 0, 0});
        auto* trigger = npc->AddComponent<NpcTrigger>();
        trigger->npcId = id;
        SceneObject* volume = world_.CreateObject("Volume");
        // The parent has to be set before NpcCollider is added, because the collider looks for its
        // NPC at that moment. Passing false puts the volume at the NPC's position.
        volume->transform()->SetParent(npc->transform(), false);
        auto* box = volume->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({2, 2, 2});
        volume->AddComponent<NpcCollider>();
        return trigger;
    }
    SceneObject* MakeWalker(const std::string& name, float x) {
        SceneObject* walker = world_.CreateObject(name);
        walker->transform()->SetPosition({x, 0, 0});
        // A solid sphere, not a trigger. Tests move it through its transform, and the next Step
        // finds the new overlaps.
        walker->AddComponent<SphereCollider>()->SetRadius(0.3f);
        return walker;
    }
};

TEST_F(NpcTest, EnterAndExitRunTheirChunksWithTheTriggerInTheSlot) {
    MakeNpc(7, 0);
    MakeNpc(8, 20);
    SceneObject* a = MakeWalker("A", 10);
    SceneObject* b = MakeWalker("B", -10);
    // Both walkers are 10 units from the nearest NPC, so this step settles the starting state with
    // nothing to report.
    Step();
    EXPECT_EQ(TakeLog(), "");
    a->transform()->SetPosition({0.5f, 0, 0});
    b->transform()->SetPosition({-0.5f, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), "enter 7 | enter 7") << "every collider entering notifies";
    a->transform()->SetPosition({20, 0, 0});
    Step();
    // One jump leaves the first volume and lands in the second, and the exit is reported before
    // the enter. Walker B, still inside NPC 7, adds no repeat.
    EXPECT_EQ(TakeLog(), "exit 7 | enter 8");
    // The slot keeps the last NPC after its handler has returned.
    EXPECT_EQ(LuaUtil::TriggerNpcArg.TryGet()->sceneObject()->name(), "Npc8");
}

TEST_F(NpcTest, AVolumeWithoutAnNpcLogsOnceAndStaysSilent) {
    SceneObject* volume = world_.CreateObject("Stray");
    auto* box = volume->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    volume->AddComponent<NpcCollider>();
    // Checked before any step: the message comes from adding the component, not from a collision.
    EXPECT_EQ(LogCount("NpcTrigger is null"), 1);
    MakeWalker("A", 0);
    Step();
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(NpcTest, BeforeTheScriptsStartATriggerDoesNothing) {
    MakeNpc(7, 0);
    // The NPC exists before the environment goes away, so the overlap below happens with no
    // scripts to call.
    ScriptHost::env.reset();
    MakeWalker("A", 0);
    Step();
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u) << log_->Text();
    ScriptHost::env = std::make_shared<LuaEnv>();  // for the fixture's teardown
}

TEST_F(NpcTest, AMaskZonePassesItsIdAndColour) {
    SceneObject* zone = world_.CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    auto* mask = zone->AddComponent<AdventureChangeMask>();
    mask->color = Color(0.5f, 0.25f, 0, 1);
    MakeWalker("A", 0);
    Step();
    // The id is read from the component because the counter is static and shared by the whole
    // program. The green value 0.25 is exactly half-way and prints as 0.2 with one decimal.
    EXPECT_EQ(TakeLog(), "mask " + std::to_string(mask->_uid) + " 0.5,0.2");
}

TEST_F(NpcTest, MaskIdsRunFromOneAndStartAgainAfterTheThreshold) {
    // Two more ids are handed out before the restart at 1, which comes nine short of the largest
    // 32-bit int, so the counter does not overflow.
    AdventureChangeMask::uid = 2147483636;
    EXPECT_EQ(AdventureChangeMask::Get(), 2147483637);
    EXPECT_EQ(AdventureChangeMask::Get(), 2147483638);
    EXPECT_EQ(AdventureChangeMask::Get(), 1);
}

TEST_F(NpcTest, SetActiveChangesNothingWhenTheStateIsTheSame) {
    NpcTrigger* npc = MakeNpc(1, 0);
    SceneObject* body = world_.CreateObject("Body");
    body->transform()->SetParent(npc->transform(), false);
    npc->animator = body->AddComponent<Animator>();
    // Switched off directly, without the trigger. The SetActive(true) that follows would bring the
    // body back if it did not stop at an unchanged state; only a real change from off to on does
    // so.
    body->SetActive(false);
    npc->SetActive(true);
    EXPECT_FALSE(body->activeSelf());
    npc->SetActive(false);
    EXPECT_FALSE(npc->sceneObject()->activeSelf());
    npc->SetActive(true);
    EXPECT_TRUE(body->activeSelf());
}

class NpcHookTest : public NpcTest {
protected:
    NpcHook* MakeHook(float radius, float speed, float minPause, float maxPause) {
        SceneObject* npc = world_.CreateObject("Wanderer");
        npc->transform()->SetPosition({5, 1, 5});
        auto* hook = npc->AddComponent<NpcHook>();
        hook->moveRadius = radius;
        hook->moveSpeed = speed;
        hook->minDuration = minPause;
        hook->maxDuration = maxPause;
        // The centre and all limits are set before StartStatus, so that the first walk or pause
        // already uses them.
        hook->SetCenterPosition({5, 1, 5});
        hook->StartStatus();
        return hook;
    }
};

TEST_F(NpcHookTest, WanderingStaysInsideItsRadiusAndEndsEachWalkOnItsTarget) {
    NpcHook* hook = MakeHook(2.0f, 40.0f, 0.05f, 0.1f);  // 0.8 units a frame: every walk ends mid-step
    int walks = 0;
    auto previous = hook->_status;
    for (int i = 0; i < 2000; ++i) {
        Frames(1);
        const Vector3 p = hook->transform()->position();
        ASSERT_LE(std::hypot(p.x - 5, p.z - 5), 2.0f + 1e-4f) << "frame " << i;
        ASSERT_FLOAT_EQ(p.y, 1.0f);
        // The change from Move to Idle marks an arrival, the moment when the position must equal
        // the target.
        if (previous == NpcHook::NpcIdleStatus::Move && hook->_status == NpcHook::NpcIdleStatus::Idle) {
            ++walks;
            ASSERT_LT(Vector3::Distance(p, hook->_targetPosition), 1e-4f) << "no overshoot";
        }
        previous = hook->_status;
    }
    // Keeps the loop from passing without any walking. The longest walk, 4 units, takes five
    // frames and the longest pause about five more, so 2000 frames hold far more than 20 walks.
    EXPECT_GT(walks, 20);
}

TEST_F(NpcHookTest, ARadiusOfZeroWalksToTheCentreAndStaysThere) {
    NpcHook* hook = MakeHook(0.0f, 1.0f, 0.1f, 0.1f);
    // Half a unit off centre at speed 1 takes about 25 frames, so most of the 200 frames test that
    // later walks of no length leave the position alone.
    hook->transform()->SetPosition({5.5f, 1, 5});
    Frames(200);
    EXPECT_LT(Vector3::Distance(hook->transform()->position(), {5, 1, 5}), 1e-5f);
}

TEST_F(NpcHookTest, EqualPauseBoundsGiveThatPause) {
    NpcHook* hook = MakeHook(1.0f, 5.0f, 2.0f, 2.0f);
    // Lets the hook reach its first pause, with a limit so that a stuck walk fails the next
    // assertion instead of looping forever.
    for (int i = 0; i < 500 && hook->_status != NpcHook::NpcIdleStatus::Idle; ++i) Frames(1);
    ASSERT_EQ(hook->_status, NpcHook::NpcIdleStatus::Idle);
    EXPECT_FLOAT_EQ(hook->_endTime - hook->_startTime, 2.0f);
    Frames(99);  // 1.98 s
    EXPECT_EQ(hook->_status, NpcHook::NpcIdleStatus::Idle);
    // 101 frames make 2.02 s, just past the pause. Stopping at 1.98 s and 2.02 s avoids depending
    // on rounding at exactly 2 s.
    Frames(2);
    EXPECT_EQ(hook->_status, NpcHook::NpcIdleStatus::Move);
}

TEST_F(NpcHookTest, ADisabledHookStandsStillUntilEnabledAgain) {
    NpcHook* hook = MakeHook(2.0f, 1.0f, 0.1f, 0.1f);
    Frames(1);
    hook->SetIsDisable(true);
    const Vector3 at = hook->transform()->position();
    Frames(20);
    EXPECT_EQ(hook->transform()->position(), at);
    // Switching the component off and on clears the disable flag, so a hook stopped by
    // SetIsDisable does not stay stopped through that.
    hook->SetEnabled(false);
    hook->SetEnabled(true);
    EXPECT_FALSE(hook->isDisable());
}

TEST_F(NpcTest, AHookPathIndexFollowsTheWaypointItsNameGives) {
    SceneObject* pathObject = world_.CreateObject("Path");
    auto* path = pathObject->AddComponent<WaypointPath>();
    path->points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // With three points the valid names are 0 to 2: "1" moves to the second point, "3" is one past
    // the end and "x" is no number. A bad name logs and leaves the marker where it was.
    for (const char* name : {"1", "3", "x"}) {
        SceneObject* marker = world_.CreateObject(name);
        marker->transform()->SetPosition({9, 9, 9});
        auto* index = marker->AddComponent<HookPathIndex>();
        index->PathManager = path;
        index->FollowPathPoint();
    }
    EXPECT_EQ(world_.Find("1")->transform()->position(), Vector3(1, 0, 0));
    EXPECT_EQ(world_.Find("3")->transform()->position(), Vector3(9, 9, 9));
    EXPECT_EQ(LogCount("此节点的名称错误。 应该使用  [0 - 2] 范围的数作为名称"), 2);
}

TEST_F(NpcTest, AHookPieceRebuildsTheSurfacesRegisteredBelowIt) {
    SceneObject* piece = world_.CreateObject("Piece");
    auto* data = piece->AddComponent<HookData>();
    SceneObject* ground = world_.CreateObject("Ground", piece->transform());
    ground->AddComponent<BoxCollider>()->SetSize({6, 0.2f, 6});
    ground->AddComponent<NavMeshSource>();
    // The surface comes before BuildNavMesh, which finds it and registers with the HookData above
    // when added. It collects colliders because the ground has no mesh.
    auto* surface = ground->AddComponent<NavMeshSurface>();
    surface->useGeometry = NavMeshSurface::PhysicsColliders;
    surface->collectObjects = NavMeshSurface::Children;
    auto* build = ground->AddComponent<BuildNavMesh>();
    ASSERT_EQ(data->buildNavMeshes.size(), 1u);
    EXPECT_EQ(build->surface.TryGet(), surface);
    EXPECT_FALSE(surface->HasData());
    data->Build();
    EXPECT_TRUE(surface->HasData()) << surface->lastError();
    EXPECT_EQ(data->PathManager(), nullptr);
    SceneObject* path = world_.CreateObject("Track", piece->transform());
    path->AddComponent<WaypointPath>();
    // The same call returned null a moment ago, so a failed lookup must not be remembered.
    EXPECT_EQ(data->PathManager(), path->GetComponent<WaypointPath>());
}

TEST_F(NpcTest, ThePlayerTriggerCallsItsActionWithEveryObjectItTouches) {
    SceneObject* player = MakeWalker("Runner", 0);
    // Here the moving body is the trigger and the things it meets are solid. Both lie closer than
    // the two radii together, 0.3 + 0.3 = 0.6, so one step touches both.
    player->GetComponent<SphereCollider>()->SetIsTrigger(true);
    auto* trigger = player->AddComponent<MainRunPlayerTrigger>();
    ASSERT_TRUE(ScriptHost::env->SetGlobal("trigger", trigger));
    Lua("trigger:SetTriggerAction(function(go) note('touched', go.name) end)");
    MakeWalker("Coin", 0.2f);
    MakeWalker("Box", 0.4f);
    Step();
    EXPECT_EQ(TakeLog(), "touched Coin | touched Box");
}

TEST_F(NpcTest, SetSelfInfoAppliesTheStoredPose) {
    NpcTrigger* npc = MakeNpc(3, 0);
    // The stored pose is position, Euler angles and scale, in that order.
    npc->selfInfo = {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}};
    npc->SetSelfInfo();
    EXPECT_EQ(npc->NpcTransform()->position(), Vector3(1, 2, 3));
    EXPECT_NEAR(npc->NpcTransform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(npc->NpcTransform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(npc->CameraTransform(), nullptr);
    SceneObject* cam = world_.CreateObject("TalkCamera", npc->transform());
    cam->AddComponent<Camera>();
    // Inactive from here on, so a search limited to active objects would still return null.
    cam->SetActive(false);
    EXPECT_EQ(npc->CameraTransform(), cam->transform()) << "inactive cameras count";
}

}  // namespace
}  // namespace tessary::actors_test
