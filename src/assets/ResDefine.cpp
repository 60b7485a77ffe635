/*
 * Maps asset types to content folders and makes both available to scripts. The table is an
 * ordinary vector indexed by the enum's value, so its order and the enum must change together.
 * GetResAb checks the index against the table's current size, because a script can replace the
 * table with a shorter or longer one.
 */
#include "assets/ResDefine.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassRegistry.h"

namespace tessary {

// Builds a new vector on each call, so changes to AssetsString do not reach the defaults. Position
// is what matters here: inserting a folder in the middle shifts every later type. Names are no
// guide, as UI (4) maps to Build/BuildDepend/UI/ while UIPrefab (11) maps to Build/UI/.
std::vector<std::string> ResDefine::DefaultAssetsString() {
    return {
        "",
        "Build/Avatar/",
        "Build/LuaAssets/",
        "Build/SceneObj/",
        "Build/BuildDepend/UI/",
        "Build/Player/",
        "Build/ScriptsObject/ShakeAssets/",
        "Build/Npc/",
        "Build/pb/",
        "Build/SceneObj/SceneFight/",
        "Build/BuildDepend/BigImage/",
        "Build/UI/",
        "Build/Weapon/",
        "Build/Card_Effect",
        "Build/BuildDepend/Material/",
        "Build/StoryItem/",
        "Build/BuildDepend/TextureCommon/",
        "Build/BuildDepend/LegecyAni/player_shou_test/bin/clip/",
        "Build/LegecyAni/",
        "Build/BuildDepend/Effect/",
        "Build/Sound/",
        "Build/SLG/Map/",
    };
}

// Filled during static initialization, so static initializers in other source files cannot rely on
// its contents.
std::vector<std::string> ResDefine::AssetsString = ResDefine::DefaultAssetsString();

const std::string& ResDefine::GetResAb(AssetType type) {
    // Static because the function returns a reference, which must outlive the call. A reference to
    // a table entry lasts only until the table is changed, so copy the text to keep it.
    static const std::string kNone;
    const auto index = static_cast<std::int64_t>(type);
    // Widening to 64 bits lets a negative value be caught before the cast to size_t. With a
    // ten-entry table, types 0 to 9 resolve and type 10 is logged.
    if (index < 0 || index >= static_cast<std::int64_t>(AssetsString.size())) {
        Log::ErrorF("ResDefine.GetResAb: no folder for asset type {0} (the table has {1})", index,
                    AssetsString.size());
        return kNone;
    }
    return AssetsString[static_cast<std::size_t>(index)];
}

// A new asset type needs an entry here, an enumerator and a folder at the matching table position.
void RegisterAssetTypeEnum() {
    ClassRegistry::Instance()
        .Enum<AssetType>("AssetType")
        .Value("none", AssetType::none)
        .Value("Avatar", AssetType::Avatar)
        .Value("LuaAssets", AssetType::LuaAssets)
        .Value("SceneObj", AssetType::SceneObj)
        .Value("UI", AssetType::UI)
        .Value("Player", AssetType::Player)
        .Value("ShakeAssets", AssetType::ShakeAssets)
        .Value("Npc", AssetType::Npc)
        .Value("Pb", AssetType::Pb)
        .Value("FightScene", AssetType::FightScene)
        .Value("Texture", AssetType::Texture)
        .Value("UIPrefab", AssetType::UIPrefab)
        .Value("Weapon", AssetType::Weapon)
        .Value("CardEffect", AssetType::CardEffect)
        .Value("Material", AssetType::Material)
        .Value("StoryNpc", AssetType::StoryNpc)
        .Value("TextureCommon", AssetType::TextureCommon)
        .Value("PlayerShouAnimation", AssetType::PlayerShouAnimation)
        .Value("Legecy", AssetType::Legecy)
        .Value("Effect", AssetType::Effect)
        .Value("Sound", AssetType::Sound)
        .Value("SLGData", AssetType::SLGData)
        .Doc("asset types; each picks a content folder (ResDefine.AssetsString)");
}

// ---- reflection
void ResDefine::Reflect(ClassBuilder<ResDefine>& c) {
    c.Doc("The content folder of each asset type.");
    c.StaticField("AssetsString", &ResDefine::AssetsString)
        .Doc("folders indexed by asset type value (0-based); assign a whole table to change it");
    c.StaticMethod("GetResAb", &ResDefine::GetResAb).Args({"type"}).Doc("the folder of an asset type");
}

}  // namespace tessary
