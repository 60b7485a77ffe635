#pragma once
// HexMap: the loaded map as a table of blocks (HexGrid), pooled between loads. Block (w, h) sits at
// (2 * inner * w * _gridMaxWidth, 0, 1.5 * outer * h * _gridMaxHeight) under the map, whose own
// transform is taken to be at the origin.
#include <deque>
#include <functional>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "worldmap/hex/HexData.h"
#include "worldmap/hex/HexGrid.h"

namespace tessary {

class HexMap : public Behaviour {
    TESSARY_COMPONENT(HexMap, Behaviour)

public:
    static void Reflect(ClassBuilder<HexMap>& c);

    void SetGridMaxWidthAdnHeight(int maxGrid, int maxHeight);
    // Checks the whole table first (every block's cell list must hold CellWidth x CellHeight cells,
    // all rows the same length); a bad table is refused with an error and the loaded map kept.
    bool LoadFromFile(const std::vector<std::vector<HexGridItem>>& hexGridItems, const Color& defaultColor);
    HexGrid* CreateHexGrid(int w, int h, int cellWidth, int cellHeight);
    HexGrid* CreateGrid();
    void RecycleGrid();
    void ForeachGrids(const std::function<void(HexGrid&)>& action) const;
    void ShowEventColor(int eventId, const Color& color);
    void Refresh();

    HexCell* GetCell(const Vector3& hitPosition) const;
    HexCell* GetCell(const Vector3& hitPosition, HexGrid*& grid) const;
    HexCell* GetCell(int x, int z) const;  // in block [0, 0]
    HexCell* GetCell(int index) const;     // in block [0, 0]
    HexGrid* GetHexGrid(int w, int h) const;
    void ClearCellLayer(const Vector3& hitPosition, const std::vector<int>& curShowedLayerId, const Color& color);
    // Searches in the block holding fromCell; every other block reports (false, no path) at once, so
    // the callback runs once per block.
    void FindPath(HexCell* fromCell, HexCell* toCell, int maxSearch, const HexGrid::PathCallback& callback);
    void FindPathScript(HexCell* fromCell, HexCell* toCell, int maxSearch, LuaFunction callback);

    const std::vector<std::vector<Handle<HexGrid>>>& HexGrids() const { return _hexGrids; }

    Handle<HexGrid> _hexGrid;  // template block, set in the scene
    int _gridMaxWidth = 180;
    int _gridMaxHeight = 180;

private:
    std::vector<std::vector<Handle<HexGrid>>> _hexGrids;
    std::deque<Handle<HexGrid>> hexGridPool;
};

}  // namespace tessary
