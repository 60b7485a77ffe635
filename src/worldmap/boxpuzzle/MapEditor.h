#pragma once
// MapEditor: the puzzle editor's screen - fills the drop-down with the pieces of its BoxAssets and
// tells the board which piece to paint whenever the choice changes.
#include <memory>
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/serial/AssetRef.h"
#include "platform/ui/Event.h"
#include "worldmap/boxpuzzle/BoxAssets.h"

namespace tessary {
class Dropdown;
class Sprite;
}  // namespace tessary

namespace tessary::LittleGame {

class MapUI;

class MapEditor : public Behaviour {
    TESSARY_COMPONENT(MapEditor, Behaviour)

public:
    static void Reflect(ClassBuilder<MapEditor>& c);

    // Fills the drop-down (one option per piece), selects the first piece and hands the board its
    // piece and sprites. Runs when the editor is created; again after the pieces are replaced.
    void Setup();
    // Chooses entry `index` of the pieces and gives the board its piece (an index off the list
    // is ignored).
    void Select(int index);
    std::shared_ptr<Sprite> GetSpriteByType(AssetType assetType) const;

    bool Export(const std::string& name) const;
    bool Load(const std::string& name);

    Handle<Dropdown> dropdown;
    AssetRef boxAssets;                    // the data asset, in templates
    std::shared_ptr<BoxAssets> BoxConfig;  // the pieces (read from boxAssets when unset)
    Handle<MapUI> mapUI;
    BoxAssets::BoxAssetsModel SelectModel;

protected:
    void Awake() override { Setup(); }
    void OnDestroy() override;

private:
    ListenerId listener_;
    Handle<Dropdown> listened_;
};

}  // namespace tessary::LittleGame
