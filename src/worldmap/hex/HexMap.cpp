/*
 * Keeps a rectangular table of hex blocks, fills it from map records and finds blocks and cells in
 * it again. A load runs from the checks in LoadFromFile through RecycleGrid, which empties the
 * table into a pool, to CreateHexGrid, which draws on that pool before anything new is
 * instantiated. Block placement and the lookup by world position compute the same pitch from
 * HexMetrics and the two grid sizes, so these must be set before a load and stay unchanged until
 * the next one. LoadFromFile does not call Refresh; redrawing is a separate step for the caller.
 */
#include "worldmap/hex/HexMap.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {

// Blocks already placed do not move. If the width went from 180 to 90 on a loaded map, a point
// inside block column 1 would be looked up in column 2 or 3.
void HexMap::SetGridMaxWidthAdnHeight(int maxGrid, int maxHeight) {
    _gridMaxWidth = maxGrid;
    _gridMaxHeight = maxHeight;
}

bool HexMap::LoadFromFile(const std::vector<std::vector<HexGridItem>>& items, const Color& defaultColor) {
    // The first column sets the row count that all others must match; an empty table has zero rows
    // and loads as an empty map.
    const std::size_t rows = items.empty() ? 0 : items.front().size();
    for (std::size_t w = 0; w < items.size(); ++w) {
        if (items[w].size() != rows) {
            Log::ErrorF("HexMap.LoadFromFile: block column {0} has {1} blocks, column 0 has {2}", w, items[w].size(),
                        rows);
            return false;
        }
        for (std::size_t h = 0; h < rows; ++h) {
            const HexGridItem& item = items[w][h];
            // The product is taken in 64 bits because two large ints could overflow. The sign
            // tests are needed as well: -2 x -3 gives 6 and would match a list of six cells.
            const long long need = static_cast<long long>(item.CellWidth) * item.CellHeight;
            if (item.CellWidth < 0 || item.CellHeight < 0 || need > (1 << 24) ||
                static_cast<long long>(item.HexCellItems.size()) != need) {
                Log::ErrorF("HexMap.LoadFromFile: block [{0}, {1}] of {2} x {3} lists {4} cells", w, h,
                            item.CellWidth, item.CellHeight, item.HexCellItems.size());
                return false;
            }
        }
    }
    // Recycling waits until the whole table has passed, since it takes the loaded map apart. It
    // also fills the pool that CreateHexGrid draws from below.
    RecycleGrid();
    // The slots must exist before the blocks do: CreateHexGrid stores a handle only where the
    // table already has a place for it.
    _hexGrids.assign(items.size(), std::vector<Handle<HexGrid>>(rows));
    for (std::size_t w = 0; w < items.size(); ++w) {
        for (std::size_t h = 0; h < rows; ++h) {
            const HexGridItem& item = items[w][h];
            HexGrid* grid = CreateHexGrid(static_cast<int>(w), static_cast<int>(h), item.CellWidth, item.CellHeight);
            if (!grid) return false;
            for (int z = 0; z < item.CellHeight; ++z) {
                for (int x = 0; x < item.CellWidth; ++x) {
                    // Cells are listed row by row, so in a block 16 wide the cell x = 2, z = 1 has
                    // index 1 * 16 + 2 = 18.
                    const int index = z * item.CellWidth + x;
                    const HexCellItem& cell = item.HexCellItems[index];
                    grid->CreateCellFromFile(index, cell.Coordinate, defaultColor, cell.LayersData, x, z);
                }
            }
        }
    }
    return true;
}

// A position outside the table still gives a placed block, but no slot refers to it, so
// ForeachGrids and RecycleGrid do not reach it.
HexGrid* HexMap::CreateHexGrid(int w, int h, int cellWidth, int cellHeight) {
    HexGrid* grid = CreateGrid();
    if (!grid) return nullptr;
    if (w >= 0 && h >= 0 && static_cast<std::size_t>(w) < _hexGrids.size() &&
        static_cast<std::size_t>(h) < _hexGrids[w].size()) {
        _hexGrids[w][h] = Handle<HexGrid>(grid);
    }
    grid->InitMesh(cellWidth, cellHeight);
    // A pooled block comes back from CreateGrid still switched off by RecycleGrid.
    grid->sceneObject()->SetActive(true);
    // Rows of pointy-topped hexagons interlock, hence 1.5 outer radii per row against two inner
    // radii per column. With outer radius 1, inner 0.866 and both sizes 180, block (1, 1) sits at
    // about x = 311.8, z = 270.
    grid->transform()->SetLocalPosition({2.0f * HexMetrics::InnerRadius * static_cast<float>(w) * _gridMaxWidth, 0,
                                         1.5f * HexMetrics::OuterRadius * static_cast<float>(h) * _gridMaxHeight});
    return grid;
}

HexGrid* HexMap::CreateGrid() {
    // Pooled handles can outlive their blocks, so dead ones are dropped until a live one turns up.
    // Each entry is popped before use, which keeps one block from being handed out twice.
    while (!hexGridPool.empty()) {
        HexGrid* pooled = hexGridPool.front().TryGet();
        hexGridPool.pop_front();
        if (pooled) return pooled;
    }
    SceneObject* object = nullptr;
    // Without a live template, a bare object with just a HexGrid component stands in.
    if (HexGrid* templ = _hexGrid.TryGet()) {
        object = World::Current()->Instantiate(*templ->sceneObject(), transform());
    } else {
        object = World::Current()->CreateObject("HexGrid", transform());
        object->AddComponent<HexGrid>();
    }
    HexGrid* grid = object ? object->GetComponent<HexGrid>() : nullptr;
    if (!grid) {
        Log::Error("HexMap.CreateGrid: the grid template carries no HexGrid");
        return nullptr;
    }
    object->SetActive(true);
    return grid;
}

// Blocks are switched off and pooled rather than destroyed. Slots whose block is already gone are
// skipped and add nothing to the pool.
void HexMap::RecycleGrid() {
    for (const auto& column : _hexGrids) {
        for (const Handle<HexGrid>& h : column) {
            HexGrid* grid = h.TryGet();
            if (!grid) continue;
            grid->RecycleHexCell();
            grid->sceneObject()->SetActive(false);
            hexGridPool.push_back(h);
        }
    }
    _hexGrids.clear();  // queries between a recycle and the next load find no block
}

// Visits live blocks column by column. The action must not load or recycle the map, because that
// changes the table being walked.
void HexMap::ForeachGrids(const std::function<void(HexGrid&)>& action) const {
    for (const auto& column : _hexGrids) {
        for (const Handle<HexGrid>& h : column) {
            if (HexGrid* grid = h.TryGet()) action(*grid);
        }
    }
}

void HexMap::ShowEventColor(int eventId, const Color& color) {
    ForeachGrids([&](HexGrid& g) { g.ShowEventColor(eventId, color); });
}

void HexMap::Refresh() {
    ForeachGrids([](HexGrid& g) { g.Refresh(); });
}

HexCell* HexMap::GetCell(const Vector3& hitPosition) const {
    HexGrid* grid = nullptr;
    return GetCell(hitPosition, grid);
}

// A null result can still come with a non-null grid, when the block exists but has no cell there.
// A non-null cell means grid is set, which ClearCellLayer relies on.
HexCell* HexMap::GetCell(const Vector3& hit, HexGrid*& grid) const {
    grid = nullptr;
    const double bw = 2.0 * HexMetrics::InnerRadius * _gridMaxWidth;
    const double bh = 1.5 * HexMetrics::OuterRadius * _gridMaxHeight;
    double fw = bw > 0 ? std::floor(hit.x / bw) : 0;
    double fh = bh > 0 ? std::floor(hit.z / bh) : 0;
    // A NaN or infinite position cannot be cast to an integer meaningfully, so it becomes an index
    // far beyond the table and ends in the error below.
    if (!std::isfinite(fw) || !std::isfinite(fh)) fw = fh = 1e9;
    // Negative block numbers are clamped to 0, so a hit just outside the map's lower edge, say x =
    // -0.4, is still tried against the first block. The upper limit keeps the cast within range.
    const long long w = std::max(0LL, static_cast<long long>(std::min(fw, 1e9)));
    const long long h = std::max(0LL, static_cast<long long>(std::min(fh, 1e9)));
    if (static_cast<std::size_t>(w) >= _hexGrids.size() ||
        static_cast<std::size_t>(h) >= _hexGrids[static_cast<std::size_t>(w)].size()) {
        Log::ErrorF("hit error. position:{0}, w:{1}, h:{2}", hit.ToString(), w, h);
        return nullptr;
    }
    HexGrid* found = _hexGrids[w][h].TryGet();
    if (!found) {
        Log::ErrorF("grid is error. w:{0}, h:{1}", w, h);
        return nullptr;
    }
    grid = found;
    return found->GetCell(hit);
}

HexCell* HexMap::GetCell(int x, int z) const {
    HexGrid* g = GetHexGrid(0, 0);
    return g ? g->GetCell(x, z) : nullptr;
}

HexCell* HexMap::GetCell(int index) const {
    HexGrid* g = GetHexGrid(0, 0);
    return g ? g->GetCell(index) : nullptr;
}

// Gives null without logging, both for a place outside the table and for a block that has been
// destroyed.
HexGrid* HexMap::GetHexGrid(int w, int h) const {
    if (w < 0 || h < 0 || static_cast<std::size_t>(w) >= _hexGrids.size() ||
        static_cast<std::size_t>(h) >= _hexGrids[w].size()) {
        return nullptr;
    }
    return _hexGrids[w][h].TryGet();
}

void HexMap::ClearCellLayer(const Vector3& hitPosition, const std::vector<int>& curShowedLayerId, const Color& color) {
    HexGrid* grid = nullptr;
    HexCell* cell = GetCell(hitPosition, grid);
    if (!cell) return;
    // The colour is applied even if none of the listed ids is on the cell.
    cell->Color_ = color;
    auto& layers = cell->EventLayers;
    // The remaining ids keep their order: layers 1, 7, 3 with 7 listed become 1, 3.
    layers.erase(std::remove_if(layers.begin(), layers.end(),
                                [&](int id) {
                                    return std::find(curShowedLayerId.begin(), curShowedLayerId.end(), id) !=
                                           curShowedLayerId.end();
                                }),
                 layers.end());
    grid->Refresh();
}

void HexMap::FindPath(HexCell* fromCell, HexCell* toCell, int maxSearch, const HexGrid::PathCallback& callback) {
    std::vector<HexGrid*> others;
    ForeachGrids([&](HexGrid& g) {
        // The pointer comparison decides: a block counts as the holder only if its own lookup
        // returns this very cell. With a null fromCell no block matches and all of them report a
        // miss.
        const bool holdsStart = fromCell && g.GetCellQuiet(fromCell->i) == fromCell;
        if (holdsStart) {
            g.FindPath(fromCell, toCell, maxSearch, callback);
        } else {
            others.push_back(&g);
        }
    });
    // Misses are reported after the walk, so they follow the FindPath call on the holding block
    // wherever it stands in the table. With six live blocks, five misses are sent here.
    for (std::size_t k = 0; k < others.size(); ++k) {
        if (callback) callback(false, nullptr);
    }
}

void HexMap::FindPathScript(HexCell* fromCell, HexCell* toCell, int maxSearch, LuaFunction callback) {
    FindPath(fromCell, toCell, maxSearch, [callback](bool found, const std::vector<HexCell*>* path) {
        // A null path marks a miss, and the script then receives the flag alone.
        if (!path) {
            callback.Call(found);
            return;
        }
        // The raw pointers are copied into handles, so the script gets its own list, not the
        // search's vector.
        std::vector<Handle<HexCell>> cells(path->begin(), path->end());
        callback.Call(found, cells);
    });
}

namespace {
HexCell* CellUnder(HexMap& m, Vector3 p) { return m.GetCell(p); }
HexCell* CellAt(HexMap& m, int x, int z) { return m.GetCell(x, z); }
HexCell* CellByIndex(HexMap& m, int index) { return m.GetCell(index); }
bool Load(HexMap& m, std::vector<std::vector<HexGridItem>> items, Color color) { return m.LoadFromFile(items, color); }
void ClearLayer(HexMap& m, Vector3 p, std::vector<int> ids, Color color) { m.ClearCellLayer(p, ids, color); }
// Returns a copy, so a script that edits the list leaves the map's own table as it is.
std::vector<std::vector<Handle<HexGrid>>> Grids(const HexMap& m) { return m.HexGrids(); }
}  // namespace

void HexMap::Reflect(ClassBuilder<HexMap>& c) {
    c.Doc("The loaded map: a pooled table of hex blocks.");
    c.Field("_hexGrid", &HexMap::_hexGrid).Doc("template block instantiated for each new block");
    c.Field("_gridMaxWidth", &HexMap::_gridMaxWidth).Doc("block pitch along x, in cells");
    c.Field("_gridMaxHeight", &HexMap::_gridMaxHeight).Doc("block pitch along z, in cells");
    c.Property("HexGrids", &Grids).Doc("the block table, [w][h]");
    c.Method("SetGridMaxWidthAdnHeight", &HexMap::SetGridMaxWidthAdnHeight).Args({"maxGrid", "maxHeight"});
    c.Method("LoadFromFile", &Load)
        .Args({"hexGridItems", "defaultColor"})
        .Doc("builds every block; false (map kept) for a table whose blocks do not match their sizes");
    c.Method("RecycleGrid", &HexMap::RecycleGrid);
    c.Method("Refresh", &HexMap::Refresh).Doc("rebuild every block's mesh");
    c.Method("ShowEventColor", &HexMap::ShowEventColor).Args({"eventId", "color"});
    c.Method("GetCell", &CellUnder).Args({"hitPosition"}).Doc("cell under a world position, or nil");
    c.Method("GetCell", &CellAt).Args({"x", "z"}).Doc("cell of block [0, 0] by offset column and row");
    c.Method("GetCell", &CellByIndex).Args({"index"}).Doc("cell of block [0, 0] by index");
    c.Method("GetHexGrid", &HexMap::GetHexGrid).Args({"w", "h"});
    c.Method("ClearCellLayer", &ClearLayer).Args({"hitPosition", "curShowedLayerId", "color"});
    c.Method("FindPath", &HexMap::FindPathScript)
        .Args({"fromCell", "toCell", "maxSearch", "callback"})
        .Doc("searches the block holding fromCell; every other block reports (false, nil)");
}

}  // namespace tessary
