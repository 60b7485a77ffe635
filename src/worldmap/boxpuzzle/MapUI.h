#pragma once
// MapUI: draws the puzzle board on its layout rectangle and paints the chosen piece where the
// pointer is held. Cells are 48 units with a 2-unit gap (pitch 50), laid out from the rectangle's
// lower-left corner; cell objects are copies of the cell template, made on the first redraw.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "worldmap/boxpuzzle/BoxAssetType.h"
#include "worldmap/boxpuzzle/MapData.h"

namespace tessary {
class Camera;
class RectTransform;
}  // namespace tessary

namespace tessary::LittleGame {

class BoxAssets;
class Cell;

class MapUI : public Behaviour {
    TESSARY_COMPONENT(MapUI, Behaviour)

public:
    static constexpr int CellPitch = 50;  // cell size 48 plus the gap 2

    static void Reflect(ClassBuilder<MapUI>& c);

    // The cell index under a point of the rectangle (local units). A point in a gap counts for the
    // next cell; columns are clamped to 0..10 and rows to 0..8, so a point on the rectangle's far
    // edge never reaches into the next row or off the board.
    int CellIndexAt(const Vector2& localPoint) const;
    // Paints CurrentAssetType on a cell; true (and a redraw requested) when the board changed.
    bool Paint(int index);
    // Creates the cell object when missing and shows the piece of its value.
    void RefreshCell(int index);
    void RefreshAll();

    // Level files (MapTools): false with the reason logged; a refused file keeps the current board.
    bool Export(const std::string& name) const;
    bool Load(const std::string& name);
    bool LoadText(const std::string& text);

    MapData& mapData() { return *_mapData; }
    Cell* CellAt(int index) const;

    Handle<Cell> cellPrefab;
    Handle<Camera> uiCamera;
    std::shared_ptr<MapData> _mapData = std::make_shared<MapData>();
    bool isRefreshMap = true;
    std::vector<Handle<Cell>> _cells = std::vector<Handle<Cell>>(MapData::CellCount);
    float startX = 0.0f;
    float startY = 0.0f;
    AssetType CurrentAssetType = AssetType::None;
    std::shared_ptr<BoxAssets> BoxConfig;

protected:
    void Awake() override;
    void Update() override;

private:
    RectTransform* Rect() const;
};

}  // namespace tessary::LittleGame
