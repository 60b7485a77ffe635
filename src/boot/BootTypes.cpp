#include "boot/BootTypes.h"

#include <stdexcept>

#include "assets/AssetsSwitches.h"
#include "boot/ApplicationConst.h"
#include "boot/AutoSizer.h"
#include "boot/BaseSetting.h"
#include "boot/CoroutineMono.h"
#include "boot/LauguageManager.h"
#include "boot/Main.h"
#include "boot/TimeManager.h"
#include "platform/app/Application.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/script/LuaEnv.h"
#include "sdk/HelpGetIPInfo.h"
#include "script/LuaUtilServices.h"

namespace tessary {
namespace {}  // namespace

void RegisterBootTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The boot scene's UI root is found by this tag.
    TagRegistry::Add(Main::kUiRootTag);
    ClassRegistry& classes = ClassRegistry::Instance();
    classes.Enum<LauguageType>("LauguageType")
        .Value("CN", LauguageType::CN)
        .Value("CNT", LauguageType::CNT)
        .Value("EN", LauguageType::EN)
        .Doc("language columns of the text table");
    classes.Register<Application>("Application", &Application::Reflect);
    classes.Register<LuaEnv>("LuaEnv", &LuaEnv::Reflect);
    classes.Register<ApplicationConst>("ApplicationConst");
    classes.Register<BaseSetting>("BaseSetting");
    RegisterComponent<Main>();
    RegisterComponent<CoroutineMono>();
    RegisterComponent<DonotDestroy>();
    RegisterComponent<TimeManager>();
    RegisterComponent<LauguageManager>();
    // The asset managers read these ApplicationConst values through a hook (they sit below boot).
    AssetsSwitches::Install({&ApplicationConst::AssetbundleMode, &ApplicationConst::ReadInData,
                             &ApplicationConst::DataPath, &ApplicationConst::ExtName,
                             &ApplicationConst::AssetDir});
    RegisterComponent<AutoSizer>();
    // The IP lookup asks the language service, which lives here, for the current language.
    HelpGetIPInfo::currentLanguageIsEnglish = [] {
        const LauguageManager* language = LauguageManager::Instance();
        return language && language->languagetype == LauguageType::EN;
    };
    // LuaUtil.ReadLuaData fills the text table of the running LauguageManager.
    LuaUtilServices::readLanguageTable = [](const LuaTable& table) {
        LauguageManager* manager = LauguageManager::Instance();
        if (!manager) throw std::runtime_error("LuaUtil.ReadLuaData: there is no LauguageManager");
        manager->ParseLuaTable(table);
    };
}

}  // namespace tessary
