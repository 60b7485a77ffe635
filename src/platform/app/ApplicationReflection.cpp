// The application service as the scripts see it (native.Application).
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {

// Each binding looks up Application::Current() when it is called, so scripts follow whichever
// instance is current at that moment. The unary plus turns each captureless lambda into a plain
// function pointer.
void Application::Reflect(ClassBuilder<Application>& c) {
    c.Doc("The application service: folders, product facts, frame rate and quitting.");
    c.StaticMethod(
         "Quit",
         +[](int exitCode) {
             // A process exit code is one byte: 300 would end the run with 44.
             if (exitCode < 0 || exitCode > 255)
                 throw std::out_of_range(Format("Application.Quit: exit code {0} is outside 0..255", exitCode));
             // A refused code throws before this point, so no quit request is recorded and a later
             // valid call can still set the code.
             Application::Current().Quit(exitCode);
         })
        .Args({"exitCode"})
        .Doc("ends the run after the current frame with this exit code (0..255)");
    // Overload for calls without an argument, since a function pointer carries no default
    // arguments.
    c.StaticMethod(
        "Quit", +[]() { Application::Current().Quit(0); });
    c.StaticMethod(
         "OpenURL", +[](const std::string& url) { Application::Current().OpenURL(url); })
        .Args({"url"});
    // The lambda's deduced return type drops the reference, so the string properties hand out
    // copies.
    c.StaticProperty(
        "productName", +[]() { return Application::Current().productName(); });
    c.StaticProperty(
        "version", +[]() { return Application::Current().version(); });
    c.StaticProperty(
        "platform", +[]() { return Application::Current().platform(); });
    c.StaticProperty(
        "isEditor", +[]() { return Application::Current().isEditor(); });
    c.StaticProperty(
        "dataPath", +[]() { return Application::Current().dataPath(); });
    c.StaticProperty(
        "persistentDataPath", +[]() { return Application::Current().persistentDataPath(); });
    c.StaticProperty(
        "streamingAssetsPath", +[]() { return Application::Current().streamingAssetsPath(); });
    // The one property here with a setter. Values pass through unchecked, zero and negative ones
    // included.
    c.StaticProperty(
        "targetFrameRate", +[]() { return Application::Current().targetFrameRate(); },
        +[](int fps) { Application::Current().SetTargetFrameRate(fps); });
}

}  // namespace tessary
