/*
 * Connects a list of pieces, a drop-down and the puzzle board. Setup obtains the pieces, fills the
 * drop-down, listens to it and hands the pieces to the board; after that a choice goes through
 * Select, which stores the piece and sets the board's CurrentAssetType. Export and Load are passed
 * on to the board and fail with a logged error when there is none. Setup must run again after
 * BoxConfig is replaced, since the drop-down and the board receive the pieces only there.
 */
#include "worldmap/boxpuzzle/MapEditor.h"

#include "platform/assetpkg/AssetObject.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "worldmap/boxpuzzle/MapUI.h"

namespace tessary::LittleGame {

void MapEditor::Setup() {
    // A BoxConfig set beforehand wins: the asset is read only while it is unset.
    if (!BoxConfig && !boxAssets.empty()) {
        if (auto asset = boxAssets.Get<DataAsset>()) {
            std::string error;
            BoxConfig = BoxAssets::FromAsset(*asset, error);
            if (!BoxConfig) Log::Error(Format("MapEditor '{0}': {1}: {2}", name(), boxAssets.asset, error));
        } else {
            Log::Error(Format("MapEditor '{0}': {1} is not a loaded data asset", name(), boxAssets.asset));
        }
    }
    // A default BoxAssets takes over when nothing was loaded, so the code below can dereference
    // BoxConfig.
    if (!BoxConfig) BoxConfig = std::make_shared<BoxAssets>();
    if (Dropdown* list = dropdown.TryGet()) {
        // The listener of an earlier Setup goes first; otherwise one choice would call Select
        // twice after a second run.
        if (Dropdown* old = listened_.TryGet()) old->onValueChanged.RemoveListener(listener_);
        list->ClearOptions();
        std::vector<Dropdown::OptionData> options;
        for (const BoxAssets::BoxAssetsModel& model : BoxConfig->boxAssets) {
            options.emplace_back(model.Description, model.GetSprite());
        }
        list->AddOptions(options);
        // No notification is wanted here, because Select(0) runs explicitly below, even without a
        // drop-down.
        list->SetValueWithoutNotify(0);
        // The callback holds a handle instead of a raw pointer, so it does nothing once the editor
        // is gone.
        const Handle<MapEditor> self(this);
        listener_ = list->onValueChanged.AddListener([self](int index) {
            if (MapEditor* editor = self.TryGet()) editor->Select(index);
        });
        listened_ = Handle<Dropdown>(list);
    }
    Select(0);
    if (MapUI* board = mapUI.TryGet()) {
        board->BoxConfig = BoxConfig;
        board->isRefreshMap = true;
    }
}

void MapEditor::Select(int index) {
    if (!BoxConfig || index < 0 || index >= static_cast<int>(BoxConfig->boxAssets.size())) return;
    SelectModel = BoxConfig->boxAssets[static_cast<std::size_t>(index)];
    if (MapUI* board = mapUI.TryGet()) board->CurrentAssetType = SelectModel.layer;
}

std::shared_ptr<Sprite> MapEditor::GetSpriteByType(AssetType assetType) const {
    return BoxConfig ? BoxConfig->GetSpriteByType(assetType) : nullptr;
}

bool MapEditor::Export(const std::string& name) const {
    const MapUI* board = mapUI.TryGet();
    if (!board) {
        Log::Error("MapEditor.Export: the editor has no board");
        return false;
    }
    return board->Export(name);
}

bool MapEditor::Load(const std::string& name) {
    MapUI* board = mapUI.TryGet();
    if (!board) {
        Log::Error("MapEditor.Load: the editor has no board");
        return false;
    }
    return board->Load(name);
}

void MapEditor::OnDestroy() {
    // Uses listened_ and not dropdown, because the public field may point at another list since
    // Setup ran.
    if (Dropdown* list = listened_.TryGet()) list->onValueChanged.RemoveListener(listener_);
}

void MapEditor::Reflect(ClassBuilder<MapEditor>& c) {
    c.Doc("The puzzle editor: a drop-down of pieces and the board they are painted on.");
    c.Field("dropdown", &MapEditor::dropdown).Doc("the piece list");
    c.Field("boxAssets", &MapEditor::boxAssets).Doc("the pieces' data asset (LittleGame.BoxAssets)");
    c.Field("mapUI", &MapEditor::mapUI).Doc("the board");
    c.Field("BoxConfig", &MapEditor::BoxConfig, kUsageScript).Doc("the pieces (set it, then call Setup)");
    c.Field("SelectModel", &MapEditor::SelectModel, kUsageScript).Doc("the chosen piece");
    c.Method("Setup", &MapEditor::Setup);
    c.Method("Select", &MapEditor::Select).Args({"index"});
    c.Method("GetSpriteByType", &MapEditor::GetSpriteByType).Args({"assetType"});
    c.Method("Export", &MapEditor::Export).Args({"name"});
    c.Method("Load", &MapEditor::Load).Args({"name"});
}

}  // namespace tessary::LittleGame
