#pragma once
// BoxAssets: the data asset listing the puzzle pieces the editor offers - the text shown in the
// drop-down, the piece, its sprite and whether only one may stand on the board. Stored as a data
// asset ("$type": "LittleGame.BoxAssets"):
//   {"$type": "LittleGame.BoxAssets", "boxAssets": [
//      {"Description": "墙体", "layer": 2, "Sprite": {"asset": "Assets/UI/Box/wall.png"}, "isSingle":
//      false}]}
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/serial/AssetRef.h"
#include "worldmap/boxpuzzle/BoxAssetType.h"

namespace tessary {
class AssetObject;
class DataAsset;
class Sprite;
template <class T>
class ClassBuilder;
}  // namespace tessary

namespace tessary::LittleGame {

class BoxAssets {
public:
    static inline const std::string TemplateName = "LittleGame.BoxAssets";

    struct BoxAssetsModel {
        std::string Description;
        AssetType layer = AssetType::None;
        AssetRef Sprite;
        bool isSingle = false;

        // The sprite to show: the image asset as a sprite named after it (made once), or a
        // 48 x 48 sprite named after the address while the image is not loaded; null without one.
        std::shared_ptr<tessary::Sprite> GetSprite() const;
        friend bool operator==(const BoxAssetsModel& a, const BoxAssetsModel& b) {
            return a.Description == b.Description && a.layer == b.layer && a.Sprite == b.Sprite &&
                   a.isSingle == b.isSingle;
        }
        static void Reflect(ClassBuilder<BoxAssetsModel>& c);

    private:
        mutable std::shared_ptr<tessary::Sprite> sprite_;
        mutable std::string spriteAddress_;
        mutable std::weak_ptr<AssetObject> spriteObject_;
    };

    // The sprite of the first entry of that piece, or null.
    std::shared_ptr<tessary::Sprite> GetSpriteByType(AssetType assetType) const;
    // The first entry of that piece, or null.
    const BoxAssetsModel* Find(AssetType assetType) const;

    // Null with `error` when the record is not a BoxAssets record; asset references are resolved
    // with the process's default resolver when one is installed.
    static std::shared_ptr<BoxAssets> FromJson(const nlohmann::json& record, std::string& error);
    static std::shared_ptr<BoxAssets> FromAsset(const DataAsset& asset, std::string& error);

    static void Reflect(ClassBuilder<BoxAssets>& c);

    std::vector<BoxAssetsModel> boxAssets;
};

}  // namespace tessary::LittleGame
