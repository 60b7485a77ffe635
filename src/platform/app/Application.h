#pragma once
// The application service: folders, product facts, preferences, screen,
// network reachability, frame rate, quitting, opening addresses and the
// pause/focus events.
//
// Engine code reaches the running instance through Application::Current();
// tests create their own instances and make one current for their scope.
// Nothing here touches the real device: every value is set by the client at
// start-up (or by a test), quitting only records the request for the run loop,
// and OpenURL only records and logs the address - it never runs a shell.
//
// Main thread only; set the folders before worker threads start.
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/PlayerPrefs.h"
#include "platform/app/Screen.h"

namespace tessary {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Receives the pause/focus changes injected by the client; override what you need.
class IApplicationEventListener {
public:
    virtual ~IApplicationEventListener() = default;
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
};

template <class T>
class ClassBuilder;

class Application {
public:
    // What the scripts see (native.Application): folders, product facts, frame rate, quitting.
    static void Reflect(ClassBuilder<Application>& c);

    Application();
    // A current instance that is destroyed hands "current" back to the process default.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The instance engine code uses: the one made current, else a process-wide default.
    static Application& Current();
    // Null restores the process default.
    static void SetCurrent(Application* application);

    // Folders, UTF-8, stored without a trailing '/' (so code appends "/" + name). Empty until set.
    // dataPath: read-only data; persistentDataPath: writable data (holds the preferences file);
    // streamingAssetsPath: built-in content shipped with the application.
    const std::string& dataPath() const { return dataPath_; }
    const std::string& persistentDataPath() const { return persistentDataPath_; }
    const std::string& streamingAssetsPath() const { return streamingAssetsPath_; }
    void SetDataPath(std::string_view path);
    // Also rebinds the preferences to the new folder (see PlayerPrefs::SetFolder).
    void SetPersistentDataPath(std::string_view path);
    void SetStreamingAssetsPath(std::string_view path);

    const std::string& productName() const { return productName_; }
    const std::string& version() const { return version_; }
    // Platform name such as "Linux" or "Android" (defaults to the build platform).
    const std::string& platform() const { return platform_; }
    // True when running inside the authoring tools rather than as a player.
    bool isEditor() const { return isEditor_; }
    void SetProductName(std::string_view name) { productName_ = name; }
    void SetVersion(std::string_view version) { version_ = version; }
    void SetPlatform(std::string_view platform) { platform_ = platform; }
    void SetIsEditor(bool editor) { isEditor_ = editor; }

    PlayerPrefs& Prefs() { return prefs_; }
    const PlayerPrefs& Prefs() const { return prefs_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    NetworkReachability internetReachability() const { return reachability_; }
    void SetInternetReachability(NetworkReachability reachability) { reachability_ = reachability; }

    // Frames per second the frame runner paces to (default 60); the runner decides what <= 0 means.
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Asks the run loop to end after the current frame. The first request's code is kept.
    void Quit(int exitCode = 0);
    bool IsQuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }

    // Records and logs the address that would open in the system browser. Empty addresses are refused.
    void OpenURL(std::string_view url);
    const std::vector<std::string>& OpenedURLs() const { return openedUrls_; }

    // The listener must stay alive until removed. Adding twice has no effect.
    void AddEventListener(IApplicationEventListener* listener);
    void RemoveEventListener(IApplicationEventListener* listener);
    // Injected by the client. Listeners are told only when the flag changes,
    // in registration order; one removed during the delivery is not called.
    void InjectPause(bool paused);
    void InjectFocus(bool hasFocus);
    bool isPaused() const { return paused_; }
    bool isFocused() const { return focused_; }

private:
    template <class Call>
    void Deliver(Call call);

    std::string dataPath_;
    std::string persistentDataPath_;
    std::string streamingAssetsPath_;
    std::string productName_ = "Tessary";
    std::string version_ = "1.0.0";
    std::string platform_;
    bool isEditor_ = false;
    PlayerPrefs prefs_;
    Screen screen_;
    NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    int targetFrameRate_ = 60;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    std::vector<std::string> openedUrls_;
    std::vector<IApplicationEventListener*> listeners_;
    bool paused_ = false;
    bool focused_ = true;
};

// Makes an application current for a scope and restores the previous one (tests, tools).
class ScopedCurrentApplication {
public:
    explicit ScopedCurrentApplication(Application& application);
    ~ScopedCurrentApplication();
    ScopedCurrentApplication(const ScopedCurrentApplication&) = delete;
    ScopedCurrentApplication& operator=(const ScopedCurrentApplication&) = delete;

private:
    Application* previous_;
};

}  // namespace tessary
