/*
 * Loads the list of puzzle pieces from a JSON record and makes the sprites that show them.
 * FromJson checks the record's type, fills the fields through reflection and then resolves each
 * image reference, giving up on the whole list at the first failure. GetSpriteByType finds the
 * first entry of a piece and asks it for its sprite, which the entry builds on first use and keeps
 * until its image reference changes.
 */
#include "worldmap/boxpuzzle/BoxAssets.h"

#include <nlohmann/json.hpp>

#include "platform/assetpkg/AssetObject.h"
#include "platform/log/Log.h"
#include "platform/math/Rect.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/JsonFields.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace tessary::LittleGame {
namespace {

// The file name of an address without folder and extension.
std::string StemOf(const std::string& address) {
    // The folder goes first, so a dot in a folder name cannot cut the result:
    // "Assets/UI/Box/wall.png" gives "wall.png", then "wall". A name whose only dot is its first
    // character is kept whole.
    const std::size_t slash = address.find_last_of('/');
    std::string stem = slash == std::string::npos ? address : address.substr(slash + 1);
    const std::size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    return stem;
}

}  // namespace

std::shared_ptr<tessary::Sprite> BoxAssets::BoxAssetsModel::GetSprite() const {
    if (Sprite.empty()) return nullptr;
    // The cached sprite is reused only while address and image object are unchanged. A placeholder
    // made without an object is therefore replaced once one is set, because the expired weak
    // pointer no longer equals it.
    if (sprite_ && spriteAddress_ == Sprite.asset && spriteObject_.lock() == Sprite.object) return sprite_;
    if (auto image = Sprite.Get<ImageAsset>()) {
        auto texture = std::make_shared<Texture2D>(image->Width(), image->Height());
        // The decoded rows start at the top; a texture's start at the bottom.
        const int w = image->Width(), h = image->Height();
        const std::vector<uint8_t>& rgba = image->Pixels();
        // Guards the indexing below: with any other byte count than four per pixel the texture's
        // pixels are left unset.
        if (rgba.size() == static_cast<size_t>(w) * h * 4) {
            std::vector<Color32> pixels(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Reads the rows in reverse: in an image 48 high, texture row 0 takes source
                    // row 47.
                    const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
                    pixels[static_cast<size_t>(y) * w + x] = Color32(p[0], p[1], p[2], p[3]);
                }
            }
            texture->SetPixels32(pixels);
        }
        // Qualified because inside this struct plain Sprite is the asset reference member.
        sprite_ = tessary::Sprite::Create(
            texture, Rect(0, 0, static_cast<float>(image->Width()), static_cast<float>(image->Height())));
    } else {
        sprite_ = tessary::Sprite::Create(nullptr, Rect(0, 0, 48, 48));
    }
    sprite_->SetName(StemOf(Sprite.asset));
    spriteAddress_ = Sprite.asset;
    spriteObject_ = Sprite.object;
    return sprite_;
}

const BoxAssets::BoxAssetsModel* BoxAssets::Find(AssetType assetType) const {
    for (const BoxAssetsModel& model : boxAssets) {
        if (model.layer == assetType) return &model;
    }
    return nullptr;
}

std::shared_ptr<tessary::Sprite> BoxAssets::GetSpriteByType(AssetType assetType) const {
    const BoxAssetsModel* model = Find(assetType);
    return model ? model->GetSprite() : nullptr;
}

std::shared_ptr<BoxAssets> BoxAssets::FromJson(const nlohmann::json& record, std::string& error) {
    if (!record.is_object()) {
        error = "the piece list is not a JSON object";
        return nullptr;
    }
    const auto type = record.find("$type");
    // A "$type" that is not a string also compares unequal and is refused here.
    if (type == record.end() || *type != TemplateName) {
        error = "the data asset is not a " + TemplateName;
        return nullptr;
    }
    // Works on a copy, since the caller's record is const and "$type" is not a field of the class.
    nlohmann::json fields = record;
    fields.erase("$type");
    auto assets = std::make_shared<BoxAssets>();
    std::string problem;
    if (!ObjectFromJson(*ClassRegistry::Of<BoxAssets>(), assets.get(), fields, problem)) {
        error = "invalid piece list: " + problem;
        return nullptr;
    }
    // Without a resolver the references stay unresolved and the list is still returned.
    if (const AssetResolver& resolve = DefaultAssetResolver()) {
        for (BoxAssetsModel& model : assets->boxAssets) {
            if (model.Sprite.empty()) continue;
            model.Sprite.object = resolve(model.Sprite.asset, problem);
            if (!model.Sprite.object) {
                error = Format("piece '{0}': {1}", model.Description, problem);
                return nullptr;
            }
        }
    }
    return assets;
}

std::shared_ptr<BoxAssets> BoxAssets::FromAsset(const DataAsset& asset, std::string& error) {
    return FromJson(asset.Record(), error);
}

void BoxAssets::BoxAssetsModel::Reflect(ClassBuilder<BoxAssetsModel>& c) {
    c.ValueType().Doc("One puzzle piece the editor offers.");
    c.Constructor<>();
    c.Field("Description", &BoxAssetsModel::Description).Doc("the text shown in the drop-down");
    c.Field("layer", &BoxAssetsModel::layer).Doc("the piece");
    c.Field("Sprite", &BoxAssetsModel::Sprite).Doc("the piece's image");
    c.Field("isSingle", &BoxAssetsModel::isSingle);
    c.Method("GetSprite", &BoxAssetsModel::GetSprite);
}

void BoxAssets::Reflect(ClassBuilder<BoxAssets>& c) {
    c.Doc("The puzzle pieces the editor offers (a data asset).");
    c.Constructor<>();
    c.Field("boxAssets", &BoxAssets::boxAssets);
    c.Method("GetSpriteByType", &BoxAssets::GetSpriteByType).Args({"assetType"});
}

}  // namespace tessary::LittleGame
