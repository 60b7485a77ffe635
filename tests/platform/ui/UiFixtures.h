/*
 * Gives a test an isolated UI world whose time moves only when the test moves it. Tests build a
 * tree with NewRect and MakeCanvas, then call Frame to run whole frames or Update for the canvas
 * pass alone. The SameRect and SameVec helpers then compare the resulting geometry.
 */
#pragma once
// A world with a manual clock, its own application (screen size) and helpers to build UI trees. The
// UI classes are registered: Instantiate copies through their reflection.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIRegistration.h"

namespace tessary::testing {

// Member order matters: the application is current and the clock exists before the world is built,
// and destruction runs in reverse, so the world goes before both.
struct UiFixture {
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};

    UiFixture() {
        RegisterUIClasses();
        app.screen().SetSize(800, 600);
    }

    // dt is the length of one frame, not the total: Frame(0.25, 2) covers half a second. The clock
    // moves first, so code in the frame already reads the new time.
    void Frame(double dt = 0.1, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            world.RunFrame(dt);
        }
    }
    // The canvas update alone (layout, then graphics).
    void Update() { CanvasUpdateRegistry::For(world).PerformUpdate(); }

    RectTransform* NewRect(const std::string& name, Transform* parent = nullptr) {
        return RectTransform::Of(world.CreateObjectWith<RectTransform>(name, parent)->transform());
    }
    // With equal anchors sizeDelta is the size itself; with anchors apart it is added to the
    // stretch between them, so anchors (0, 0) to (1, 1) with a zero sizeDelta fill the parent.
    RectTransform* NewRect(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                           Vector2 pivot, Vector2 anchored, Vector2 sizeDelta) {
        RectTransform* rt = NewRect(name, parent);
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(anchored);
        return rt;
    }
    // An overlay canvas on a new root object.
    Canvas* MakeCanvas(const std::string& name = "Canvas") {
        SceneObject* o = world.CreateObjectWith<RectTransform>(name);
        return o->AddComponent<Canvas>();
    }
};

// Exact comparison helpers with readable failures.
inline ::testing::AssertionResult SameRect(const tessary::Rect& actual, const tessary::Rect& expected,
                                           float tolerance = 0.0f) {
    // The equality test lets equal infinities match, as their difference is NaN; a NaN component
    // fails at any tolerance.
    auto near = [tolerance](float a, float b) { return a == b || std::abs(a - b) <= tolerance; };
    if (near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.width, expected.width) &&
        near(actual.height, expected.height))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect " << actual.ToString() << " != " << expected.ToString();
}

inline ::testing::AssertionResult SameVec(const Vector3& actual, const Vector3& expected,
                                          float tolerance = 0.0f) {
    auto near = [tolerance](float a, float b) { return a == b || std::abs(a - b) <= tolerance; };
    if (near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.z, expected.z))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult SameVec(const Vector2& actual, const Vector2& expected,
                                          float tolerance = 0.0f) {
    // Both z values are zero, so the 3D comparison decides on x and y alone.
    return SameVec(Vector3(actual.x, actual.y, 0.0f), Vector3(expected.x, expected.y, 0.0f), tolerance);
}

}  // namespace tessary::testing
