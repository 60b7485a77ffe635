#pragma once
// HexGrid: one rectangular block of hex cells - creates and links its cells (pooling them), answers
// cell queries, colours cells by event and runs the frame-spread path search.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexCellTable.h"
#include "worldmap/hex/HexMesh.h"
#include "worldmap/hex/HexPathSearch.h"

namespace tessary {

class HexGrid : public Behaviour {
    TESSARY_COMPONENT(HexGrid, Behaviour)

public:
    using PathCallback = std::function<void(bool found, const std::vector<HexCell*>* path)>;

    static void Reflect(ClassBuilder<HexGrid>& c);

    // Finds the block's HexMesh among its children, or makes one (with filter, renderer, collider).
    void Awake() override;
    // New mesh; stores the block size and allocates an empty cell array of width x height. A running
    // path search stops: its cells are gone.
    void InitMesh(int width, int height);
    // Rebuilds the block's mesh from its cells.
    void Refresh();
    // Creates (or takes from the pool) cell i at offset (x, z) and links it to the cells made before
    // it. Refused with an error when (x, z) is outside the block or i is not z * width + x.
    HexCell* CreateCellFromFile(int i, const HexCoordinate& coordinate, const Color& color,
                                const std::vector<int>& layerData, int x, int z);
    // Returns every cell to the pool and drops the array; pooled cells stay as children of the grid.
    void RecycleHexCell();

    void ShowEventColor(int eventId, const Color& color);
    std::vector<HexCell*> GetCellsByEventId(int eventId) const;
    // The cell under a world position; null (with "total: {0}. index:{1}") outside the cell array.
    HexCell* GetCell(const Vector3& position) const;
    // Offset column and row; both are range-checked so that a column past a row's end gives null.
    HexCell* GetCell(int x, int z) const;
    HexCell* GetCell(int index) const;
    // The same lookup without the log line, for callers asking whether a cell belongs here.
    HexCell* GetCellQuiet(int index) const;

    // Stops any search running on this grid and starts a new one, one expansion per frame.
    void FindPath(HexCell* fromCell, HexCell* toCell, int maxSearch, PathCallback callback);
    void FindPathScript(HexCell* fromCell, HexCell* toCell, int maxSearch, LuaFunction callback);

    const std::vector<Handle<HexCell>>& Cells() const { return _cells; }
    int CellWidth() const { return cellWidth; }
    int CellHeight() const { return cellHeight; }
    int SearchTime() const { return searchTime; }
    HexMesh* hexMesh() const { return _hexMesh.TryGet(); }
    // The flat side of the cells that the path search runs on.
    HexCellTable& PathTable() { return *table_; }

private:
    // Every cell leaves the table, keeping the scores it shows.
    void ReleaseCellsFromTable();
    Task PathTask(HexCell* fromCell, HexCell* toCell, int maxSearch, PathCallback callback);

    Handle<HexMesh> _hexMesh;
    std::vector<Handle<HexCell>> _cells;
    std::deque<Handle<HexCell>> pools;
    int cellWidth = 0;
    int cellHeight = 0;
    int searchTime = 0;
    std::shared_ptr<HexCellTable> table_ = std::make_shared<HexCellTable>();
    HexPathSearch search_;
};

}  // namespace tessary
