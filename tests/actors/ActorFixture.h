#pragma once
// A world with the whole framework registered, a manual clock and frame helpers for the camera
// and agent tests.
#include <gtest/gtest.h>

#include <memory>

#include "modules/RegisterModules.h"
#include "platform/log/LogSinks.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary::actors_test {

class ActorFixture : public ::testing::Test {
protected:
    ActorFixture() : world_(std::make_shared<ManualClock>()), scope_(world_) { RegisterModules(); }

    void Frames(int count, double dt = 0.02) {
        for (int i = 0; i < count; ++i) world_.RunFrame(dt);
    }

    static float Yaw(const Transform* t) { return t->localEulerAngles().y; }
    static float Pitch(const Transform* t) { return t->localEulerAngles().x; }
    // Difference of two angles in degrees, in (-180, 180].
    static float AngleDiff(float a, float b) {
        float d = std::fmod(a - b, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        if (d <= -180.0f) d += 360.0f;
        return d;
    }

    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

}  // namespace tessary::actors_test
