#include "boot/BootTypes.h"

#include <stdexcept>

#include "assets/AssetsReflection.h"
#include "boot/ApplicationConst.h"
#include "boot/BaseSetting.h"
#include "boot/CoroutineMono.h"
#include "boot/LauguageManager.h"
#include "boot/Main.h"
#include "boot/TimeManager.h"
#include "net/NetTypes.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/script/LuaEnv.h"
#include "platform/ui/UIRegistration.h"
#include "script/ScriptTypes.h"
#include "sdk/SdkTypes.h"

namespace tessary {
namespace {

void ReflectApplication(ClassBuilder<Application>& c) {
    c.Doc("The application service: folders, product facts, frame rate and quitting.");
    c.StaticMethod(
         "Quit",
         +[](int exitCode) {
             // A process exit code is one byte: 300 would end the run with 44.
             if (exitCode < 0 || exitCode > 255)
                 throw std::out_of_range(Format("Application.Quit: exit code {0} is outside 0..255", exitCode));
             Application::Current().Quit(exitCode);
         })
        .Args({"exitCode"})
        .Doc("ends the run after the current frame with this exit code (0..255)");
    c.StaticMethod(
        "Quit", +[]() { Application::Current().Quit(0); });
    c.StaticMethod(
         "OpenURL", +[](const std::string& url) { Application::Current().OpenURL(url); })
        .Args({"url"});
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
    c.StaticProperty(
        "targetFrameRate", +[]() { return Application::Current().targetFrameRate(); },
        +[](int fps) { Application::Current().SetTargetFrameRate(fps); });
}

void ReflectLuaEnv(ClassBuilder<LuaEnv>& c) {
    c.Doc("The script environment.");
    c.Method("Tick", &LuaEnv::Tick).Doc("one bounded garbage-collection step");
    c.Method("SetGcStepSize", &LuaEnv::SetGcStepSize).Args({"kilobytes"});
    c.Method(
         "MemoryBytes", +[](const LuaEnv& env) { return static_cast<std::int64_t>(env.MemoryBytes()); })
        .Doc("bytes in use by the scripts");
}

}  // namespace

void RegisterBootTypes() {
    RegisterSceneClasses();
    // The boot scene and its prefabs are UI: their components must be creatable by name.
    RegisterUIClasses();
    // The boot scene's UI root is found by this tag.
    TagRegistry::Add(Main::kUiRootTag);
    ClassRegistry& classes = ClassRegistry::Instance();
    classes.Enum<LauguageType>("LauguageType")
        .Value("CN", LauguageType::CN)
        .Value("CNT", LauguageType::CNT)
        .Value("EN", LauguageType::EN)
        .Doc("language columns of the text table");
    classes.Register<Application>("Application", &ReflectApplication);
    classes.Register<LuaEnv>("LuaEnv", &ReflectLuaEnv);
    classes.Register<ApplicationConst>("ApplicationConst");
    classes.Register<BaseSetting>("BaseSetting");
    RegisterComponent<Main>();
    RegisterComponent<CoroutineMono>();
    RegisterComponent<DonotDestroy>();
    RegisterComponent<TimeManager>();
    RegisterComponent<LauguageManager>();
    RegisterSdkTypes();
    RegisterNetTypes();
    RegisterScriptTypes();
    // The boot scene's sound channels and the asset objects scripts receive.
    ResModule::RegisterAssetsTypes();
}

}  // namespace tessary
