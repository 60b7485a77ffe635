// [scriptutil] The raycast family of native.LuaUtil from Lua: the sorted, capped RaycastNonAlloc on
// the shared buffers, the pointer ray through a camera with the default-layer mask, and the first
// hit that is not the caster.
#include <gtest/gtest.h>

#include "ScriptUtilFixture.h"
#include "platform/anim/Animator.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Camera.h"
#include "script/LuaUtil.h"

namespace tessary {
namespace {

// Checks the raycast functions of native.LuaUtil against small scenes of sphere colliders. Ball
// places a sphere with a given centre, radius and layer, so the expected hit points follow from
// simple arithmetic along the z axis. Most checks are asserts inside the Lua snippets, where the
// returned hits are at hand. The C++ side looks at what scripts are not shown here: the shared
// buffers and the log.
class LuaUtilRaycastsTest : public testing::ScriptUtilFixture {
protected:
    SceneObject* Ball(const std::string& name, Vector3 at, float radius, int layer = 0) {
        SceneObject* go = world.CreateObject(name);
        go->transform()->SetPosition(at);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        go->SetLayer(layer);
        return go;
    }
};

TEST_F(LuaUtilRaycastsTest, RaycastNonAllocReturnsTenHitsNearestToTheCentreFirst) {
    // A ray along +z enters ball k at z = k - 0.25, so the possible hits run from 0.75 to 11.75,
    // two more than the ten that can be returned.
    for (int k = 1; k <= 12; ++k) Ball("ball" + std::to_string(k), {0, 0, static_cast<float>(k)}, 0.25f);
    // With the centre at z = 30 the first hit is 9.75 (ball 10) and the last 0.75 (ball 1): the
    // ten kept are those nearest the ray's origin, and only these are sorted by distance to the
    // centre. Otherwise 11.75 would come first. From (3, 0, 5.75), the hits at 4.75 and 6.75 both
    // lie sqrt(10) away, so their mutual order is left open. A ray of length 3 reaches 0.75, 1.75
    // and 2.75 only.
    Run(R"(
        local U = native.LuaUtil
        local ray = native.Ray(native.Vector3(0, 0, 0), native.Vector3(0, 0, 1))
        -- The centre lies beyond the balls: the order is the reverse of the ray's.
        local hits = U.RaycastNonAlloc(native.Vector3(0, 0, 30), ray, 100, -1)
        assert(#hits == 10, #hits)
        for i = 1, 10 do
            assert(math.abs(hits[i].point.z - (10.75 - i)) < 1e-4, i .. ': ' .. tostring(hits[i].point))
        end
        -- A centre beside the ray at z = 5.75: hits at 4.75 and 6.75 are equally far, both returned.
        local c = native.Vector3(3, 0, 5.75)
        hits = U.RaycastNonAlloc(c, ray, 100, -1)
        assert(#hits == 10)
        local seen = {}
        for i = 1, 10 do
            seen[hits[i].point.z] = true
            if i > 1 then
                assert(native.Vector3.Distance(c, hits[i - 1].point) <= native.Vector3.Distance(c, hits[i].point) + 1e-5)
            end
        end
        assert(seen[4.75] and seen[6.75])
        -- Fewer hits than slots, then none.
        assert(#U.RaycastNonAlloc(c, ray, 3, -1) == 3)
        assert(#U.RaycastNonAlloc(c, native.Ray(native.Vector3(0, 0, 0), native.Vector3(0, 1, 0)), 100, -1) == 0)
    )");
    // Read after calls that returned 3 and 0 hits: the hit array keeps its ten slots and is not
    // shrunk to the number found.
    EXPECT_EQ(LuaUtil::RayCastHitsArray.size(), 10u);
    EXPECT_GE(LuaUtil::RayCastHitsArrayResult.capacity(), 10u);
}

TEST_F(LuaUtilRaycastsTest, RaycastMainCameraUsesTheDefaultLayersForMinusOne) {
    SceneObject* cameraObject = world.CreateObject("Main Camera");
    cameraObject->transform()->SetPosition({0, 0, -10});
    Global("camera", cameraObject->AddComponent<Camera>());
    // This ball stands between the camera and "target". With -1 the ray has to pass through it and
    // report the target; with the explicit mask 1 << 2, which selects layer 2 alone, it is the
    // only one of the two that can be hit.
    SceneObject* hidden = Ball("hidden", {0, 0, -5}, 1, 2);  // "Ignore Raycast": not a default layer
    Ball("target", {0, 0, 0}, 1);
    Global("hidden", hidden);
    MoveTo(400, 300);  // the middle of the screen: straight ahead
    Run(R"(
        local U = native.LuaUtil
        local hit = U.RaycastMainCamera(camera, 100, -1)
        assert(hit.collider ~= nil and hit.collider.gameObject.name == 'target', tostring(hit.collider))
        hit = U.RaycastMainCamera(camera, 100, 1 << 2)
        assert(hit.collider.gameObject == hidden)
    )");
    MoveTo(5, 5);  // a corner: the ray misses both balls
    Run(R"(
        local hit = native.LuaUtil.RaycastMainCamera(camera, 100, -1)
        assert(hit.collider == nil and hit.distance == 0 and hit.point == native.Vector3(0, 0, 0))
    )");
    // The message carries the -1 that the script passed, not the default-layer mask used in its
    // place.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "没有检测到点击点 distance:100 layer:-1"));
}

TEST_F(LuaUtilRaycastsTest, GetRayCastSkipsTheCasterAndNonPlayers) {
    SceneObject* self = Ball("self", {0, 0, 2}, 0.5f);
    Ball("prop", {0, 0, 4}, 0.5f);
    SceneObject* player = Ball("player", {0, 0, 6}, 0.5f);
    // The Animator is what sets "player" apart from "prop" when the last argument of GetRayCast is
    // true.
    player->AddComponent<Animator>();
    Global("self", self);
    // The balls stand at z = 2, 4 and 6. Skipping the caster leaves "prop" as the nearest; asking
    // for players as well passes over it to "player"; with a nil caster nothing is skipped and
    // "self" itself is returned.
    Run(R"(
        local U = native.LuaUtil
        local ray = native.Ray(native.Vector3(0, 0, 0), native.Vector3(0, 0, 1))
        assert(U.GetRayCast(ray, -1, self, false).collider.gameObject.name == 'prop')
        assert(U.GetRayCast(ray, -1, self, true).collider.gameObject.name == 'player')
        assert(U.GetRayCast(ray, -1, nil, false).collider.gameObject == self)
        assert(U.GetRayCast(native.Ray(native.Vector3(0, 0, 0), native.Vector3(0, 1, 0)), -1, nil, false).collider == nil)
        U.Drag()
    )");
}

}  // namespace
}  // namespace tessary
