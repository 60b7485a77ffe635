// [boot] AutoSizer: the covered strip from the safe area (API level above 27) or the scripts' notch
// size, and the anchors it gives the interface root.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boot/AutoSizer.h"
#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/sdk/DesktopSdkStandIn.h"
#include "platform/sdk/PlatformSdk.h"
#include "platform/settings/Settings.h"
#include "platform/ui/RectTransform.h"
#include "sdk/SDKProxy.h"

namespace tessary::test {
namespace {

struct NotchCase {
    int apiLevel;
    int screenHeight;
    float safeHeight;  // < 0: no safe area set (the whole screen)
    float notchHeight;
    int covered;
    float top;
};

class AutoSizerTest : public ::testing::TestWithParam<NotchCase> {
protected:
    AutoSizerTest() : world(std::make_shared<ManualClock>()), scope(world) {
        RegisterModules();
        Application::SetCurrent(&app);
        PlatformSdk::Reset();
        SDKProxy::ResetStatics();
        SDKProxy::useSDK = false;  // GetAndroidVersion asks the platform all the same
    }
    ~AutoSizerTest() override {
        PlatformSdk::Reset();
        SDKProxy::ResetStatics();
        Application::SetCurrent(nullptr);
    }
    void UseApiLevel(int level) {
        Settings settings;
        settings.Load(nlohmann::json{{"sdk", {{"androidVersion", level}}}});
        PlatformSdk::SetBackend(std::make_shared<DesktopSdkStandIn>(settings));
    }
    AutoSizer* MakeSizer() {
        SceneObject* root = world.CreateObject("SafeRoot", RectTransform::StaticType());
        return root->AddComponent<AutoSizer>();
    }

    ScopedLogCapture log;
    Application app;
    World world;
    World::Scope scope;
};

TEST_P(AutoSizerTest, TheRootSpansTheScreenLessTheCoveredStrip) {
    const NotchCase& c = GetParam();
    UseApiLevel(c.apiLevel);
    app.screen().SetSize(1080, c.screenHeight);
    if (c.safeHeight >= 0) app.screen().SetSafeArea({0, 0, 1080, c.safeHeight});
    AutoSizer* sizer = MakeSizer();
    sizer->SetNotchSize(0, c.notchHeight);
    sizer->SetUISize();
    RectTransform* rect = sizer->CacheRectTransform();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMin(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(rect->anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(rect->anchorMax().y, c.top);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 0));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Adapt: notchHeight = " + std::to_string(c.covered)));
}

INSTANTIATE_TEST_SUITE_P(
    SafeAreas, AutoSizerTest,
    ::testing::Values(NotchCase{30, 2400, 2310, 0, 90, 2310.0f / 2400},     // the safe area decides
                      NotchCase{30, 2400, 2310.7f, 500, 90, 2310.0f / 2400},  // cut to whole pixels
                      NotchCase{30, 1600, -1, 80, 0, 1.0f},                  // no cut-out: the full screen
                      NotchCase{27, 2400, 2310, 0, 0, 1.0f},                 // older system, no notch size
                      NotchCase{27, 2400, 2310, 80.9f, 80, 2320.0f / 2400},  // older system: the scripts' size
                      NotchCase{26, 1000, -1, 5000, 5000, 0.0f}));           // a strip taller than the screen

TEST_F(AutoSizerTest, TheScreenSizeIsReadAgainAtEachAdaptation) {
    UseApiLevel(20);
    app.screen().SetSize(1080, 2400);
    AutoSizer* sizer = MakeSizer();
    EXPECT_EQ(sizer->size, Vector2(1080, 2400));
    sizer->SetNotchSize(0, 100);
    app.screen().SetSize(2400, 1000);  // turned to landscape
    sizer->SetUISize();
    EXPECT_EQ(sizer->size, Vector2(2400, 1000));
    EXPECT_FLOAT_EQ(sizer->CacheRectTransform()->anchorMax().y, 0.9f);
}

}  // namespace
}  // namespace tessary::test
