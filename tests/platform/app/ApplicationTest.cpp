/*
 * Exercises Application and its Screen through setters and injected events, then reads back the
 * state, the log and the calls that listeners received. Tests build their own instances, and those
 * that replace the current one put the fallback back before they end. Quit and OpenURL are judged
 * by what they record, so the test process keeps running and no browser is needed. Listeners write
 * into one shared vector, so a single comparison shows both who was called and in which order.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

TEST(Application, DefaultsOfAFreshInstance) {
    Application app;
    EXPECT_EQ(app.targetFrameRate(), 60);
    EXPECT_EQ(app.internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(app.IsQuitRequested());
    EXPECT_FALSE(app.isPaused());
    EXPECT_TRUE(app.isFocused());
    EXPECT_FALSE(app.isEditor());
    EXPECT_EQ(app.platform(), "Linux");
    EXPECT_EQ(app.persistentDataPath(), "");
    EXPECT_TRUE(app.OpenedURLs().empty());
}

TEST(Application, SettersAndPathsWithoutTrailingSlash) {
    Application app;
    app.SetDataPath("/opt/game/data/");
    app.SetStreamingAssetsPath("/opt/game/StreamingAssets");
    // Both trailing slashes have to go, not just the last one.
    app.SetPersistentDataPath("/var/game//");
    app.SetProductName("Sample");
    app.SetVersion("1.2.3");
    app.SetPlatform("Android");
    app.SetIsEditor(true);
    app.SetTargetFrameRate(30);
    app.SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(app.dataPath(), "/opt/game/data");
    EXPECT_EQ(app.streamingAssetsPath(), "/opt/game/StreamingAssets");
    EXPECT_EQ(app.persistentDataPath(), "/var/game");
    EXPECT_EQ(app.productName(), "Sample");
    EXPECT_EQ(app.version(), "1.2.3");
    EXPECT_EQ(app.platform(), "Android");
    EXPECT_TRUE(app.isEditor());
    EXPECT_EQ(app.targetFrameRate(), 30);
    EXPECT_EQ(app.internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // The root is the exception to the trimming: without its slash the path would be empty.
    app.SetDataPath("/");
    EXPECT_EQ(app.dataPath(), "/");
}

TEST(Application, PreferencesLiveInTheWritableDataFolder) {
    TempFolder folder;
    {
        // This instance is destroyed before the next one is made, so the value read below has to
        // come from the saved file.
        Application app;
        app.SetProductName("Sample");
        // Set before the preferences are used, because their file lies in this folder.
        app.SetPersistentDataPath(folder.path().string());
        EXPECT_EQ(app.Prefs().FilePath(), folder.path() / PlayerPrefs::kFileName);
        app.Prefs().SetInt(app.productName() + "_FRAME", 45);
        ASSERT_TRUE(app.Prefs().Save());
    }
    Application next;
    next.SetPersistentDataPath(folder.path().string());
    // The key is the product name plus "_FRAME", spelled out here as this instance has no product
    // name set. The default of 60 would show that nothing was loaded.
    EXPECT_EQ(next.Prefs().GetInt("Sample_FRAME", 60), 45);
}

TEST(Application, CurrentInstanceFollowsScopesAndDestruction) {
    // With no current instance set, the same fallback object is returned on each call, so its
    // address can be compared later.
    Application& fallback = Application::Current();
    EXPECT_EQ(&fallback, &Application::Current());
    {
        Application app;
        // Declared after the instance, so it is destroyed first and puts the previous current
        // instance back while `app` still exists.
        ScopedCurrentApplication scope(app);
        EXPECT_EQ(&Application::Current(), &app);
        {
            Application inner;
            ScopedCurrentApplication innerScope(inner);
            EXPECT_EQ(&Application::Current(), &inner);
        }
        EXPECT_EQ(&Application::Current(), &app);
    }
    EXPECT_EQ(&Application::Current(), &fallback);

    auto app = std::make_unique<Application>();
    // No scope guards this one, so it is the instance's own destruction that has to clear the
    // current pointer.
    Application::SetCurrent(app.get());
    EXPECT_EQ(&Application::Current(), app.get());
    app.reset();  // a destroyed current instance is never handed out
    EXPECT_EQ(&Application::Current(), &fallback);
}

TEST(Application, QuitRecordsTheFirstRequest) {
    Application app;
    ScopedLogCapture capture;
    // Quit returns to its caller, so the second call is reached; its code 0 must not replace the
    // 3.
    app.Quit(3);
    app.Quit(0);
    EXPECT_TRUE(app.IsQuitRequested());
    EXPECT_EQ(app.ExitCode(), 3);
    EXPECT_TRUE(capture->Contains(LogLevel::Info, "Application.Quit(3)"));
}

TEST(Application, OpenUrlRecordsAndLogsWithoutRunningAnything) {
    TempFolder folder;
    Application app;
    ScopedLogCapture capture;
    std::string marker = (folder.path() / "opened").string();
    // Passed to a shell, either the command after the semicolon or the one in $( ) would create
    // the marker file. Its absence at the end shows that neither ran.
    std::string hostile = "https://example.com/a?b=1; touch " + marker + " $(touch " + marker + ")";
    app.OpenURL("https://example.com/apk");
    app.OpenURL(hostile);
    // An empty URL is answered with a warning and adds no entry to the list.
    app.OpenURL("");
    EXPECT_EQ(app.OpenedURLs(), (std::vector<std::string>{"https://example.com/apk", hostile}));
    EXPECT_TRUE(capture->Contains(LogLevel::Info, "https://example.com/apk"));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "empty"));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

struct RecordingListener : IApplicationEventListener {
    explicit RecordingListener(std::string name, std::vector<std::string>& log)
        : name(std::move(name)), log(log) {}
    void OnApplicationPause(bool paused) override {
        log.push_back(name + " pause " + (paused ? "1" : "0"));
        // Runs after the line is logged and while the application is still delivering the event,
        // which lets a test change the listener list in the middle of a delivery.
        if (onPause) onPause();
    }
    void OnApplicationFocus(bool hasFocus) override {
        log.push_back(name + " focus " + (hasFocus ? "1" : "0"));
    }
    std::string name;
    // A reference, so the vector has to outlive the listener.
    std::vector<std::string>& log;
    std::function<void()> onPause;
};

TEST(Application, PauseAndFocusChangesReachListenersInOrder) {
    Application app;
    std::vector<std::string> log;
    RecordingListener first("first", log);
    RecordingListener second("second", log);
    app.AddEventListener(&first);
    app.AddEventListener(&second);
    app.AddEventListener(&first);  // already registered
    app.InjectPause(true);
    app.InjectPause(true);  // no change: no event
    // Focus starts as true, so losing it is the first real change; injecting true here would send
    // nothing.
    app.InjectFocus(false);
    app.InjectFocus(true);
    app.InjectPause(false);
    EXPECT_EQ(log, (std::vector<std::string>{"first pause 1", "second pause 1", "first focus 0",
                                             "second focus 0", "first focus 1", "second focus 1",
                                             "first pause 0", "second pause 0"}));
    EXPECT_FALSE(app.isPaused());
    EXPECT_TRUE(app.isFocused());

    log.clear();
    app.RemoveEventListener(&second);
    app.InjectPause(true);
    EXPECT_EQ(log, (std::vector<std::string>{"first pause 1"}));
}

TEST(Application, ListenerRemovedDuringDeliveryIsNotCalled) {
    Application app;
    std::vector<std::string> log;
    RecordingListener first("first", log);
    RecordingListener second("second", log);
    RecordingListener late("late", log);
    // Removes a listener whose turn has not come and adds a new one. The removed one must not be
    // called any more, and the added one is first called for the next event.
    first.onPause = [&] {
        app.RemoveEventListener(&second);
        app.AddEventListener(&late);
    };
    app.AddEventListener(&first);
    app.AddEventListener(&second);
    app.InjectPause(true);
    EXPECT_EQ(log, (std::vector<std::string>{"first pause 1"}));
    log.clear();
    // Cleared so that the second delivery leaves the list as it is.
    first.onPause = nullptr;
    app.InjectPause(false);
    EXPECT_EQ(log, (std::vector<std::string>{"first pause 0", "late pause 0"}));
}

TEST(Screen, SizeDensityAndSafeArea) {
    Application app;
    Screen& screen = app.screen();
    screen.SetSize(1080, 2400);
    screen.SetDpi(440.0f);
    EXPECT_EQ(screen.width(), 1080);
    EXPECT_EQ(screen.height(), 2400);
    EXPECT_EQ(screen.dpi(), 440.0f);
    // Without an explicit safe area it is the whole screen, following the size.
    EXPECT_EQ(screen.safeArea(), (Rect{0, 0, 1080, 2400}));
    screen.SetSafeArea({0, 0, 1080, 2310});
    EXPECT_EQ(screen.height() - static_cast<int>(screen.safeArea().height), 90);
    // A safe area set by hand survives the resize unchanged, even though 1080 by 2310 is now
    // larger than the screen. It follows the size again after ResetSafeArea.
    screen.SetSize(720, 1600);
    EXPECT_EQ(screen.safeArea(), (Rect{0, 0, 1080, 2310}));
    screen.ResetSafeArea();
    EXPECT_EQ(screen.safeArea(), (Rect{0, 0, 720, 1600}));
}

TEST(Screen, InvalidValuesAreRefused) {
    Screen screen;
    screen.SetSize(800, 600);
    ScopedLogCapture capture;
    // The height is valid, but the pair is refused as a whole. Each of the five bad calls from
    // here on logs one error and changes nothing.
    screen.SetSize(-1, 600);
    screen.SetDpi(-3.0f);
    // NaN compares false with every number, so a plain test for values below zero would let it
    // through.
    screen.SetDpi(NAN);
    screen.SetSafeArea({0, 0, -5, 10});
    screen.SetSafeArea({INFINITY, 0, 5, 10});
    EXPECT_EQ(capture->Count(LogLevel::Error), 5u);
    EXPECT_EQ(screen.width(), 800);
    // Both SetDpi calls were refused, so this is still the initial value.
    EXPECT_EQ(screen.dpi(), 96.0f);
    EXPECT_EQ(screen.safeArea(), (Rect{0, 0, 800, 600}));
}

}  // namespace
}  // namespace tessary
