/*
 * Shows a puzzle piece through an image found among the cell's children. The typed SetSprite
 * remembers the piece and passes on to the plain one, which sets the image if there is one.
 */
#include "worldmap/boxpuzzle/Cell.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"

namespace tessary::LittleGame {

// A failed search is not final: the handle stays empty and the next call looks again.
Image* Cell::image() {
    if (Image* img = _img.TryGet()) return img;
    Image* found = GetComponentInChildren<Image>(true);
    _img = Handle<Image>(found);
    return found;
}

void Cell::SetSprite(AssetType type, std::shared_ptr<Sprite> sprite) {
    // Only the piece is compared, so a new sprite for the same piece is ignored. The initial -1
    // differs from None, which is 0, so even a first None is applied.
    if (static_cast<int>(type) == _type) return;
    _type = static_cast<int>(type);
    SetSprite(std::move(sprite));
}

// Leaves _type as it was.
void Cell::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (Image* img = image()) img->SetSprite(std::move(sprite));
}

void Cell::Reflect(ClassBuilder<Cell>& c) {
    c.Doc("One cell of the puzzle editor's board: the image that shows its piece.");
    c.StaticProperty(
        "CellSize", +[]() { return CellSize; });
    c.Field("_img", &Cell::_img).Doc("the image among the children (found when unset)");
    c.Field("_type", &Cell::_type, kUsageScript).Doc("the piece shown, -1 until one is");
    c.Property("AssetType", &Cell::assetType).Doc("the piece shown, -1 until one is");
    c.Method(
         "SetSprite", +[](Cell& cell, AssetType type,
                          std::shared_ptr<Sprite> sprite) { cell.SetSprite(type, std::move(sprite)); })
        .Args({"type", "sprite"});
    c.Method(
         "SetSprite", +[](Cell& cell, std::shared_ptr<Sprite> sprite) { cell.SetSprite(std::move(sprite)); })
        .Args({"sprite"});
}

}  // namespace tessary::LittleGame
