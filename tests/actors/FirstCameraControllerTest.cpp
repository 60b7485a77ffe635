// [actors] The first-person look panel: presses, drags, releases and clicks reach the script
// functions with local points and offsets from the press point.
#include <string>

#include "actors/FirstCameraController.h"
#include "platform/app/Application.h"
#include "platform/events/PointerEventData.h"
#include "platform/script/LuaEnv.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

// Feeds hand-made pointer events to a look panel and compares what its script callbacks receive
// with one expected string. The panel sits in the middle of a canvas whose screen size comes from
// the current application, so the fixture installs one before the test body runs. Its destructor
// clears that global pointer while app_ still exists, since members are destroyed after the
// destructor body.
class FirstCameraControllerTest : public ActorFixture {
protected:
    FirstCameraControllerTest() { Application::SetCurrent(&app_); }
    ~FirstCameraControllerTest() override { Application::SetCurrent(nullptr); }
    Application app_;
};

TEST_F(FirstCameraControllerTest, ReportsLocalPointsAndOffsetsFromThePress) {
    app_.screen().SetSize(800, 600);
    SceneObject* canvas = world_.CreateObjectWith<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* panel = world_.CreateObjectWith<RectTransform>("Look", canvas->transform());
    panel->GetComponent<RectTransform>()->SetSizeDelta({400, 300});
    auto* look = panel->AddComponent<FirstCameraController>();
    // The panel's own rectangle is picked up when the component is added, without being assigned.
    EXPECT_EQ(look->background.TryGet(), panel->GetComponent<RectTransform>());

    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("look", look));
    ASSERT_TRUE(env.DoString(R"(
        log = {}
        look.onInput = function(p, d) log[#log + 1] = string.format("in %g %g %g %g", p.x, p.y, d.x, d.y) end
        look.onInputEnd = function() log[#log + 1] = "end" end
        look.onClickInput = function() log[#log + 1] = "click" end
    )").ok);
    PointerEventData e;
    e.position = {450, 320};  // the panel's centre is the screen's, (400, 300)
    look->OnPointerDown(e);
    look->OnBeginDrag(e);
    // Only the position changes between calls, so the offset has to come from a press point the
    // component remembers: 470 - 450 = 20 and 290 - 320 = -30.
    e.position = {470, 290};
    look->OnDrag(e);
    e.position = {380, 300};
    look->OnDrag(e);
    look->OnEndDrag(e);
    look->OnPointerUp(e);
    look->OnPointerClick(e);
    const LuaResult r = env.DoString("return table.concat(log, ', ')");
    ASSERT_TRUE(r.ok) << r.error;
    // Press and drag start both report a zero offset, and drag end and release each report an end,
    // so scripts see both twice.
    EXPECT_EQ(r.values.at(0).AsString(),
              "in 50 20 0 0, in 50 20 0 0, in 70 -10 20 -30, in -20 0 -70 -20, end, end, click");
}

}  // namespace
}  // namespace tessary::actors_test
