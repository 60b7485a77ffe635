// [physics] colliders from scene files and scripts, and the ray casts as scripts call them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/log/LogSinks.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/SerialTypes.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Members are built in the order declared: the log capture is in place first, then the world, then
// the scope over it. They go in reverse, so the scope ends before its world does. The script's
// SceneObject.Create names no world, yet its ball is hit along with the objects loaded into
// world_.
class PhysicsScriptTest : public ::testing::Test {
protected:
    PhysicsScriptTest() : world_(std::make_shared<ManualClock>()), scope_(world_) {
        // Registration must come before any test body runs, because the scene text and
        // AddComponent("SphereCollider") name component types by string.
        RegisterPhysicsTypes();
        RegisterSerialTypes();
    }
    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

TEST_F(PhysicsScriptTest, SceneFilesConfigureCollidersAndScriptsCastRays) {
    const SceneLoadResult scene = LoadSceneText(world_, R"({"roots": [
        {"name": "Wall", "components": [{"type": "BoxCollider", "fields": {"center": {"x": 0, "y": 0, "z": 6},
                                                                            "size": {"x": 4, "y": 4, "z": 2}}}]},
        {"name": "Zone", "components": [{"type": "CapsuleCollider", "fields": {"isTrigger": true, "radius": 1,
                                                                                "height": 3, "direction": 2}}]}]})",
                                                "physics.scene.json");
    // Fatal on failure, since the lines below index scene.roots.
    ASSERT_TRUE(scene) << scene.error;
    auto* wall = scene.roots.at(0)->GetComponent<BoxCollider>();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->size(), Vector3(4, 4, 2));
    auto* zone = scene.roots.at(1)->GetComponent<CapsuleCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isTrigger());
    EXPECT_EQ(zone->direction(), 2);

    LuaEnv env;
    // The ray starts at z = -10 and runs along +z. It enters the ball at 3 - 0.25 = 2.75 (distance
    // 12.75) and the wall at 6 - 1 = 5 (distance 15). The buffer holds two hits and counts from 0,
    // so Get(1) is the ball and Get(2) has no collider. With triggers off the zone drops out and
    // the ball answers first. The flag is set back because it belongs to Physics as a whole, not
    // to this script.
    LuaResult r = env.DoString(R"(
        local P = native.Physics
        local ball = native.SceneObject.Create("Ball")
        ball.transform.position = native.Vector3(0, 0, 3)
        local s = ball:AddComponent("SphereCollider")
        s.radius = 0.25
        local ray = native.Ray(native.Vector3(0, 0, -10), native.Vector3(0, 0, 1))
        local first = P.Raycast(ray, 100, -1)
        local buffer = native.RaycastHitBuffer(2)
        local n = P.RaycastNonAlloc(ray, buffer, 100, -1)
        local all = P.RaycastAll(ray, 100, -1)
        P.queriesHitTriggers = false
        local solid = P.Raycast(ray, 100, -1)
        P.queriesHitTriggers = true
        local miss = P.Raycast(native.Ray(native.Vector3(50, 0, 0), native.Vector3(0, 1, 0)), 10, -1)
        return string.format("%s %.2f %s %d %s %s %d %s %s %s", first.collider.gameObject.name, first.distance,
            tostring(first.transform == ball.transform), n, buffer:Get(1).collider.gameObject.name,
            tostring(buffer:Get(2).collider), #all, solid.collider.gameObject.name, tostring(miss.collider),
            tostring(miss.distance))
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // Zone: the capsule along z reaches z = -1.5 (8.5 from the origin); the ball is next, then the wall.
    EXPECT_EQ(r.values.at(0).AsString(), "Zone 8.50 false 2 Ball nil 3 Ball nil 0.0");

    // A bad capacity surfaces as a failed script result carrying the message, which names the
    // value and the accepted range.
    LuaResult bad = env.DoString("return native.RaycastHitBuffer(0)");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("capacity 0 is outside 1..1024"), std::string::npos) << bad.error;
}

}  // namespace
}  // namespace tessary
