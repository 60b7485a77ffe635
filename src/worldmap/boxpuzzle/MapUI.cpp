/*
 * Shows the board as a grid of cell objects and turns a held pointer into painting. Update first
 * redraws if isRefreshMap is set, then maps the pointer to a cell and calls Paint; a change sets
 * the flag again, so it appears on the next Update. Loading a level requests its redraw through
 * the same flag. Awake makes a fresh board and an empty cell list but leaves BoxConfig and
 * CurrentAssetType alone, so values an editor stored there earlier survive.
 */
#include "worldmap/boxpuzzle/MapUI.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "worldmap/boxpuzzle/BoxAssets.h"
#include "worldmap/boxpuzzle/Cell.h"
#include "worldmap/boxpuzzle/MapTools.h"

namespace tessary::LittleGame {
namespace {

// The cell along one axis: the pitch's quotient, the next cell when the point is in the gap.
int CellAlong(float offset, int last) {
    const float pitch = static_cast<float>(MapUI::CellPitch);
    const float cell = std::floor(offset / pitch);
    // The clamp happens while the value is still a float, because converting one outside int's
    // range is undefined. A non-finite offset ends up as cell 0.
    int index =
        std::isfinite(cell) ? static_cast<int>(std::clamp(cell, -1.0f, static_cast<float>(last + 1))) : 0;
    // An offset of 48 stays in cell 0, while 49 lies in the gap and becomes cell 1. With last =
    // 10, an offset of 549 gives 10 + 1, which the final clamp brings back to 10.
    if (offset - cell * pitch > static_cast<float>(MapData::CellSize.x)) ++index;
    return std::clamp(index, 0, last);
}

}  // namespace

RectTransform* MapUI::Rect() const { return RectTransform::Of(transform()); }

void MapUI::Awake() {
    _mapData = std::make_shared<MapData>();
    isRefreshMap = true;
    _cells.assign(MapData::CellCount, Handle<Cell>());
    if (const RectTransform* rect = Rect()) {
        const Vector2 size = rect->rect().size();
        // Local points count from the rectangle's centre here, so the lower-left corner is minus
        // half the size: 548 x 448 (11 x 9 cells with their gaps) gives -274 and -224.
        startX = -size.x / 2.0f;
        startY = -size.y / 2.0f;
    }
}

void MapUI::Update() {
    if (isRefreshMap) {
        // Cleared before drawing, so a missing template logs one error per request and not one per
        // frame.
        isRefreshMap = false;
        RefreshAll();
    }
    if (!Input::GetMouseButton(0)) return;
    const RectTransform* rect = Rect();
    if (!rect) return;
    const Vector3 pointer = Input::mousePosition();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, {pointer.x, pointer.y},
                                                                  uiCamera.TryGet(), local)) {
        return;
    }
    const Vector2 size = rect->rect().size();
    // CellIndexAt clamps its result, so without this test a pointer outside the rectangle would
    // paint an edge cell.
    if (std::abs(local.x) > size.x / 2.0f || std::abs(local.y) > size.y / 2.0f) return;
    Paint(CellIndexAt(local));
}

int MapUI::CellIndexAt(const Vector2& localPoint) const {
    const int c = CellAlong(localPoint.x - startX, MapData::MapWidth - 1);
    const int r = CellAlong(localPoint.y - startY, MapData::MapHeight - 1);
    Log::Info(Format("x:{0}, y:{1}", c, r));
    return r * MapData::MapWidth + c;
}

bool MapUI::Paint(int index) {
    // A held pointer calls this on each Update. SetIndex refuses a piece the cell already holds,
    // so resting on a cell requests no further redraw.
    if (!_mapData->SetIndex(index, CurrentAssetType)) return false;
    isRefreshMap = true;
    return true;
}

Cell* MapUI::CellAt(int index) const {
    if (index < 0 || index >= static_cast<int>(_cells.size())) return nullptr;
    return _cells[static_cast<std::size_t>(index)].TryGet();
}

void MapUI::RefreshCell(int index) {
    if (index < 0 || index >= MapData::CellCount) return;
    Cell* cell = CellAt(index);
    // The object is made once and its handle stored below, so later redraws only change the
    // sprite.
    if (!cell) {
        const Cell* original = cellPrefab.TryGet();
        if (!original) return;
        SceneObject* copy = Instantiate(*original->sceneObject(), transform(), false);
        cell = copy ? copy->GetComponent<Cell>() : nullptr;
        if (!cell) return;
        copy->SetActive(true);
        if (RectTransform* rt = RectTransform::Of(copy->transform())) {
            // The half cell moves the position from a cell's corner to its middle. Index 13 is
            // column 2, row 1, so it lies 24 + 100 right of and 24 + 50 above the start corner.
            const float half = static_cast<float>(MapData::CellSize.x) / 2.0f;
            rt->SetAnchoredPosition(
                {startX + half + static_cast<float>(CellPitch * (index % MapData::MapWidth)),
                 startY + half + static_cast<float>(CellPitch * (index / MapData::MapWidth))});
        }
        _cells[static_cast<std::size_t>(index)] = Handle<Cell>(cell);
    }
    const AssetType type = MapTools::GetAssetType(_mapData->At(index));
    cell->SetSprite(type, BoxConfig ? BoxConfig->GetSpriteByType(type) : nullptr);
}

void MapUI::RefreshAll() {
    // Tested up front because RefreshCell returns silently when it has no template to copy.
    if (!cellPrefab.TryGet()) {
        Log::Error(Format("MapUI '{0}': the cell template is not set", name()));
        return;
    }
    for (int row = 0; row < MapData::MapHeight; ++row) {
        for (int column = 0; column < MapData::MapWidth; ++column)
            RefreshCell(row * MapData::MapWidth + column);
    }
}

bool MapUI::Export(const std::string& name) const { return MapTools::Export(*_mapData, name); }

bool MapUI::Load(const std::string& name) {
    if (!MapTools::Load(name, *_mapData)) return false;
    isRefreshMap = true;
    return true;
}

bool MapUI::LoadText(const std::string& text) {
    std::string error;
    if (!MapTools::LoadText(text, *_mapData, error)) {
        Log::Error(Format("MapUI.LoadText: level refused, the current map is kept: {0}", error));
        return false;
    }
    isRefreshMap = true;
    return true;
}

void MapUI::Reflect(ClassBuilder<MapUI>& c) {
    c.Doc("Draws the puzzle board and paints the chosen piece where the pointer is held.");
    c.Field("cellPrefab", &MapUI::cellPrefab)
        .Doc("the cell template (a Cell with an Image among its children)");
    c.Field("uiCamera", &MapUI::uiCamera).Doc("the canvas camera; unset for an overlay canvas");
    c.Field("isRefreshMap", &MapUI::isRefreshMap, kUsageScript)
        .Doc("a redraw is requested for the next frame");
    c.Field("startX", &MapUI::startX, kUsageScript);
    c.Field("startY", &MapUI::startY, kUsageScript);
    c.Field("CurrentAssetType", &MapUI::CurrentAssetType, kUsageScript).Doc("the piece to paint");
    c.Field("BoxConfig", &MapUI::BoxConfig, kUsageScript).Doc("the pieces' sprites");
    // Scripts get the shared board, not a copy. Changing it directly does not set isRefreshMap, so
    // the script has to set the flag to see the change.
    c.Property(
         "MapData", +[](const MapUI& ui) { return ui._mapData; })
        .Doc("the board");
    c.Method("CellIndexAt", &MapUI::CellIndexAt).Args({"localPoint"});
    c.Method("Paint", &MapUI::Paint).Args({"index"});
    c.Method(
         "GetCell", +[](const MapUI& ui, int index) { return Handle<Cell>(ui.CellAt(index)); })
        .Args({"index"})
        .Doc("the cell object of an index once drawn, else nil");
    c.Method("RefreshAll", &MapUI::RefreshAll);
    c.Method("Export", &MapUI::Export).Args({"name"}).Doc("saves the board as a level of the data folder");
    c.Method("Load", &MapUI::Load).Args({"name"}).Doc("loads a level of the data folder");
    c.Method("LoadText", &MapUI::LoadText).Args({"text"}).Doc("loads a level from its text");
}

}  // namespace tessary::LittleGame
