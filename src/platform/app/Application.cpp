/*
 * Keeps the application's state and decides which instance Current returns. The file-level pointer
 * g_current selects it, and while that is null a default created on first use takes over. Requests
 * such as Quit and OpenURL are only stored and logged, while injected pause and focus changes
 * update a flag and then reach the listeners through Deliver.
 */
#include "platform/app/Application.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {
namespace {

// Not owned: whoever makes an instance current keeps it alive. Null selects the process default.
Application* g_current = nullptr;

Application& ProcessDefault() {
    static Application* instance = new Application();  // never destroyed: usable during static teardown
    return *instance;
}

std::string_view BuildPlatform() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    return "OSX";
#elif defined(_WIN32)
    return "Windows";
#else
    return "Linux";
#endif
}

// The size check keeps the root folder "/" intact; "/data//" becomes "/data" and an empty path
// stays empty.
std::string WithoutTrailingSlash(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

}  // namespace

Application::Application() : platform_(BuildPlatform()) {}

Application::~Application() {
    // Without this, Current would return a destroyed object.
    if (g_current == this) g_current = nullptr;
}

Application& Application::Current() { return g_current ? *g_current : ProcessDefault(); }

void Application::SetCurrent(Application* application) { g_current = application; }

void Application::SetDataPath(std::string_view path) { dataPath_ = WithoutTrailingSlash(path); }

void Application::SetPersistentDataPath(std::string_view path) {
    persistentDataPath_ = WithoutTrailingSlash(path);
    // The trimmed path is passed on, so "/data" and "/data/" count as the same folder and do not
    // discard unsaved preferences.
    prefs_.SetFolder(persistentDataPath_);
}

void Application::SetStreamingAssetsPath(std::string_view path) {
    streamingAssetsPath_ = WithoutTrailingSlash(path);
}

void Application::Quit(int exitCode) {
    // After Quit(0), a later Quit(3) changes nothing and is not logged.
    if (quitRequested_) return;
    quitRequested_ = true;
    exitCode_ = exitCode;
    Log::Info(Format("Application.Quit({0})", exitCode));
}

void Application::OpenURL(std::string_view url) {
    if (url.empty()) {
        Log::Warning("Application.OpenURL: empty address ignored");
        return;
    }
    openedUrls_.emplace_back(url);
    Log::Info(Format("Application.OpenURL: {0}", url));
}

void Application::AddEventListener(IApplicationEventListener* listener) {
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
}

void Application::RemoveEventListener(IApplicationEventListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class Call>
void Application::Deliver(Call call) {
    // A snapshot keeps the walk valid while listeners add or remove themselves;
    // the membership check skips any that were removed meanwhile.
    std::vector<IApplicationEventListener*> snapshot = listeners_;
    // A listener added during the walk is not in the snapshot and first hears of the next change.
    for (IApplicationEventListener* listener : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) call(*listener);
    }
}

void Application::InjectPause(bool paused) {
    if (paused == paused_) return;
    // Stored before delivery, so listeners that ask isPaused see the new state and injecting the
    // same value again from a listener ends at once.
    paused_ = paused;
    Deliver([paused](IApplicationEventListener& l) { l.OnApplicationPause(paused); });
}

void Application::InjectFocus(bool hasFocus) {
    if (hasFocus == focused_) return;
    focused_ = hasFocus;
    Deliver([hasFocus](IApplicationEventListener& l) { l.OnApplicationFocus(hasFocus); });
}

// The previous pointer is saved before it is replaced, null included, so nested scopes restore
// correctly when they end in reverse order.
ScopedCurrentApplication::ScopedCurrentApplication(Application& application) : previous_(g_current) {
    g_current = &application;
}

ScopedCurrentApplication::~ScopedCurrentApplication() { g_current = previous_; }

}  // namespace tessary
