#pragma once
// AssetType and ResDefine: the scripts address content by an asset type and a name; the type picks
// the content folder under "Assets/" (index = the type's value). The folders are what the content tree
// is expected to hold; scripts may change the table (native.ResDefine.AssetsString).
//
//   ResDefine::GetResAb(AssetType::UI) + "icon/a"   ->  "Build/BuildDepend/UI/icon/a"
//
// `CardEffect`'s folder has no trailing "/": its names are appended without a separator. Main thread
// only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

enum class AssetType : std::int32_t {
    none = 0,
    Avatar = 1,
    LuaAssets = 2,
    SceneObj = 3,
    UI = 4,
    Player = 5,
    ShakeAssets = 6,
    Npc = 7,
    Pb = 8,
    FightScene = 9,
    Texture = 10,
    UIPrefab = 11,
    Weapon = 12,
    CardEffect = 13,
    Material = 14,
    StoryNpc = 15,
    TextureCommon = 16,
    PlayerShouAnimation = 17,
    Legecy = 18,
    Effect = 19,
    Sound = 20,
    SLGData = 21,
};

class ResDefine {
public:
    // The folder of each asset type, indexed by the type's value (22 entries at start-up).
    static std::vector<std::string> AssetsString;

    // The folder of `type`; the empty text (with an error log) for a value the table does not hold.
    static const std::string& GetResAb(AssetType type);

    // The table as it ships (tests and a script that wants the original back).
    static std::vector<std::string> DefaultAssetsString();

    static void Reflect(ClassBuilder<ResDefine>& c);
};

// Registers AssetType as native.AssetType (members by name, values as above).
void RegisterAssetTypeEnum();

}  // namespace tessary
