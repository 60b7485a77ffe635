/*
 * Builds one block of linked cells, answers lookups by position, offset or index, and spreads a
 * path search over frames. InitMesh sizes the block, CreateCellFromFile then fills it in index
 * order, and Refresh turns the cells into a mesh. Before a reload, RecycleHexCell moves the cells
 * to the pool and empties the array but leaves the block size, so InitMesh must run again before
 * new cells are made. The cell array and the path table share one index, and cells leave the table
 * before it is resized or they are pooled.
 */
#include "worldmap/hex/HexGrid.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"

namespace tessary {

void HexGrid::Awake() {
    HexMesh* mesh = sceneObject()->GetComponentInChildren<HexMesh>(true);
    if (!mesh) {
        SceneObject* object = World::Current()->CreateObject("Hex Mesh", transform());
        object->AddComponent<MeshFilter>();
        object->AddComponent<MeshRenderer>();
        object->AddComponent<MeshCollider>();
        mesh = object->AddComponent<HexMesh>();
    }
    // Only a handle is kept, so later mesh work goes through TryGet and is skipped when there is
    // no mesh.
    _hexMesh = Handle<HexMesh>(mesh);
}

void HexGrid::Refresh() {
    if (HexMesh* mesh = _hexMesh.TryGet()) mesh->Triangulate(_cells);
}

void HexGrid::InitMesh(int width, int height) {
    if (HexMesh* mesh = _hexMesh.TryGet()) mesh->CreateMesh();
    // Dividing avoids overflowing the product and caps a block at 2^30 cells, which keeps indexes
    // within int: a height of 1024 allows widths up to 1048576.
    if (width < 0 || height < 0 || (height > 0 && width > (1 << 30) / height)) {
        Log::ErrorF("HexGrid.InitMesh: bad block size {0} x {1}", width, height);
        width = height = 0;
    }
    StopAllCoroutines();
    // The cells must leave before Reset below, which drops their pointers without telling them.
    // They are not pooled here; RecycleHexCell does that and has to run first if they are to be
    // reused.
    ReleaseCellsFromTable();
    cellWidth = width;
    cellHeight = height;
    _cells.assign(static_cast<std::size_t>(width) * height, Handle<HexCell>());
    table_->Reset(width, height);
}

HexCell* HexGrid::CreateCellFromFile(int i, const HexCoordinate& coordinate, const Color& color,
                                     const std::vector<int>& layerData, int x, int z) {
    // The index must agree with the offset, because the link code below works from i: in a block 4
    // wide, x 1, z 2 must come with i 9.
    if (x < 0 || x >= cellWidth || z < 0 || z >= cellHeight || i != z * cellWidth + x) {
        Log::ErrorF("HexGrid.CreateCellFromFile: cell {0} at ({1}, {2}) is outside the {3} x {4} block", i, x, z,
                    cellWidth, cellHeight);
        return nullptr;
    }
    HexCell* cell = nullptr;
    // A pooled handle may have lost its cell, so entries are dropped until a live one turns up or
    // the pool is empty.
    while (!cell && !pools.empty()) {
        cell = pools.front().TryGet();
        pools.pop_front();
    }
    if (cell) {
        cell->ClearNeighbors();  // links of the previous load must not survive into this one
    } else {
        SceneObject* object = World::Current()->CreateObject("HexCell");
        cell = object->AddComponent<HexCell>();
    }
    if (HexCell* previous = _cells[i].TryGet(); previous && previous != cell) {
        // The scores are copied out while the cell is still in the table, since they live there
        // until it leaves.
        previous->KeepScores();
        previous->LeaveTable();
    }
    _cells[i] = Handle<HexCell>(cell);
    // Joining comes before the links are set, because the cell's setters write their flags into
    // the table.
    cell->JoinTable(table_, i);
    cell->x = x;
    cell->z = z;
    cell->i = i;
    cell->Coordinate = coordinate;
    cell->Color_ = color;
    cell->EventLayers = layerData;
    cell->IsMasked = true;
    // The first layer is the current event, so layers {7, 3} give 7; a cell without layers gets
    // -1.
    cell->CurrentEventId = layerData.empty() ? -1 : layerData.front();

    // Only W, SW and SE are looked up: those cells have lower indexes, so they already exist when
    // the block is filled in index order.
    auto at = [&](int k) { return _cells[k].TryGet(); };
    if (x > 0) {
        if (HexCell* w = at(i - 1)) cell->SetNeighbor(HexDirection::W, w);
    }
    if (z > 0) {
        // Odd rows sit half a cell right, which changes the indexes below. In a block 4 wide, cell
        // 5 (odd row) has SW 1 and SE 2, while cell 9 (even row) has SW 4 and SE 5.
        if (z % 2 == 1) {
            if (HexCell* sw = at(i - cellWidth)) cell->SetNeighbor(HexDirection::SW, sw);
            // The last cell of an odd row has no SE neighbour; for cell 7 in a block 4 wide the
            // formula would give 4, the start of its own row.
            if (x < cellWidth - 1) {
                if (HexCell* se = at(i - cellWidth + 1)) cell->SetNeighbor(HexDirection::SE, se);
            }
        } else {
            if (HexCell* se = at(i - cellWidth)) cell->SetNeighbor(HexDirection::SE, se);
            if (x > 0) {
                if (HexCell* sw = at(i - cellWidth - 1)) cell->SetNeighbor(HexDirection::SW, sw);
            }
        }
    }
    Transform* t = cell->transform();
    // The whole local pose is set because a pooled cell still carries that of its former place.
    t->SetParent(transform(), false);
    t->SetLocalPosition(coordinate.ToPosition());
    t->SetLocalRotation(Quaternion::identity());
    t->SetLocalScale(Vector3{1, 1, 1});
    return cell;
}

// Two passes are needed: a score entry can name its parent by table index, which finds the parent
// only while that cell is still in the table. Every cell therefore saves its scores before the
// first one leaves.
void HexGrid::ReleaseCellsFromTable() {
    for (int k = 0; k < table_->Size(); ++k) {
        if (HexCell* c = table_->Cell(k)) c->KeepScores();
    }
    for (int k = 0; k < table_->Size(); ++k) {
        if (HexCell* c = table_->Cell(k)) c->LeaveTable();
    }
}

void HexGrid::RecycleHexCell() {
    StopAllCoroutines();  // a running search must not outlive the cells it walks
    ReleaseCellsFromTable();
    for (const Handle<HexCell>& c : _cells) {
        // Handles whose cell is gone are not pooled.
        if (c) pools.push_back(c);
    }
    _cells.clear();
}

// Cells of other events keep their colour, so an earlier highlight stays until it is recoloured.
// The mesh is rebuilt once, after all the colours are set.
void HexGrid::ShowEventColor(int eventId, const Color& color) {
    for (HexCell* c : GetCellsByEventId(eventId)) c->Color_ = color;
    Refresh();
}

// Matches the current event only, not the other entries of EventLayers; the result is in index
// order and empty when nothing matches.
std::vector<HexCell*> HexGrid::GetCellsByEventId(int eventId) const {
    std::vector<HexCell*> found;
    for (const Handle<HexCell>& h : _cells) {
        HexCell* c = h.TryGet();
        if (c && c->CurrentEventId == eventId) found.push_back(c);
    }
    return found;
}

HexCell* HexGrid::GetCell(const Vector3& position) const {
    // FromPosition expects grid-local space, so the grid's own placement and rotation are removed
    // first.
    const Vector3 local = transform()->InverseTransformPoint(position);
    const HexCoordinate c = HexCoordinate::FromPosition(local);
    // Axial back to offset: the row is z, the column x + z / 2 (toward zero).
    const long long column = static_cast<long long>(c.x) + c.z / 2;
    // Axial (1, 5) gives column 1 + 2 = 3 in row 5. Column and row are tested separately, since a
    // column past the row's end could still form an index inside the array.
    if (column < 0 || column >= cellWidth || c.z < 0 || c.z >= cellHeight) {
        const long long index = column + static_cast<long long>(c.z) * cellWidth;
        Log::ErrorF("total: {0}. index:{1}", _cells.size(), index);
        return nullptr;
    }
    return GetCell(static_cast<int>(column), c.z);
}

HexCell* HexGrid::GetCell(int x, int z) const {
    if (x < 0 || x >= cellWidth || z < 0 || z >= cellHeight) {
        Log::ErrorF("total: {0}. index:{1}", _cells.size(), static_cast<long long>(x) + static_cast<long long>(z) * cellWidth);
        return nullptr;
    }
    return GetCell(x + z * cellWidth);
}

HexCell* HexGrid::GetCell(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _cells.size()) {
        Log::ErrorF("total: {0}. index:{1}", _cells.size(), index);
        return nullptr;
    }
    // This is also null, without a log line, for a slot whose cell was not created or is gone.
    return _cells[index].TryGet();
}

HexCell* HexGrid::GetCellQuiet(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _cells.size()) return nullptr;
    return _cells[index].TryGet();
}

void HexGrid::FindPath(HexCell* fromCell, HexCell* toCell, int maxSearch, PathCallback callback) {
    // Searches share search_ and searchTime, so the old one has to stop before a new one begins;
    // its callback is then not called.
    StopAllCoroutines();
    StartCoroutine(PathTask(fromCell, toCell, maxSearch, std::move(callback)));
}

void HexGrid::FindPathScript(HexCell* fromCell, HexCell* toCell, int maxSearch, LuaFunction callback) {
    FindPath(fromCell, toCell, maxSearch, [callback](bool found, const std::vector<HexCell*>* path) {
        if (!path) {
            callback.Call(found);
            return;
        }
        // Raw pointers become handles before reaching Lua, because a script may keep the list
        // longer than the cells live.
        std::vector<Handle<HexCell>> cells(path->begin(), path->end());
        callback.Call(found, cells);
    });
}

// The first expansion runs a frame after Begin. The counter includes the deciding step, so a path
// found on the third Step leaves searchTime at 3.
Task HexGrid::PathTask(HexCell* fromCell, HexCell* toCell, int maxSearch, PathCallback callback) {
    search_.Begin(*table_, fromCell, toCell, maxSearch);
    searchTime = 0;
    co_await NextFrame{};
    for (;;) {
        const HexPathSearch::State state = search_.Step();
        ++searchTime;
        if (state == HexPathSearch::State::Found) {
            // The path is a local of this coroutine, so a callback must copy what it wants to keep
            // after returning.
            const std::vector<HexCell*> path = search_.Path();
            if (callback) callback(true, &path);
            co_return;
        }
        if (state == HexPathSearch::State::NotFound) {
            if (callback) callback(false, nullptr);
            co_return;
        }
        co_await NextFrame{};
    }
}

namespace {
// Each wrapper picks one GetCell overload by its parameters, as the bare member name would be
// ambiguous when registered.
HexCell* CellAt(HexGrid& g, int x, int z) { return g.GetCell(x, z); }
HexCell* CellByIndex(HexGrid& g, int index) { return g.GetCell(index); }
HexCell* CellUnder(HexGrid& g, Vector3 position) { return g.GetCell(position); }
std::vector<Handle<HexCell>> CellsByEvent(HexGrid& g, int eventId) {
    const std::vector<HexCell*> cells = g.GetCellsByEventId(eventId);
    return {cells.begin(), cells.end()};
}
HexCell* CreateCell(HexGrid& g, int i, HexCoordinate coordinate, Color color, std::vector<int> layerData, int x,
                    int z) {
    return g.CreateCellFromFile(i, coordinate, color, layerData, x, z);
}
}  // namespace

void HexGrid::Reflect(ClassBuilder<HexGrid>& c) {
    c.Doc("A block of hex cells: creation, links, queries, event colouring and path search.");
    c.Property("Cells", &HexGrid::Cells).Doc("cells in row-major order");
    c.Property("CellWidth", &HexGrid::CellWidth);
    c.Property("CellHeight", &HexGrid::CellHeight);
    c.Property("searchTime", &HexGrid::SearchTime).Doc("expansion counter of the running path search");
    c.Method("InitMesh", &HexGrid::InitMesh).Args({"width", "height"});
    c.Method("CreateCellFromFile", &CreateCell).Args({"i", "coordinate", "color", "layerData", "x", "z"});
    c.Method("RecycleHexCell", &HexGrid::RecycleHexCell);
    c.Method("Refresh", &HexGrid::Refresh).Doc("rebuild the block's mesh from its cells");
    c.Method("ShowEventColor", &HexGrid::ShowEventColor).Args({"eventId", "color"});
    c.Method("GetCellsByEventId", &CellsByEvent).Args({"eventId"});
    c.Method("GetCell", &CellUnder).Args({"position"}).Doc("cell under a world position, or nil");
    c.Method("GetCell", &CellAt).Args({"x", "z"}).Doc("cell at an offset column and row, or nil");
    c.Method("GetCell", &CellByIndex).Args({"index"}).Doc("cell by index, or nil");
    // Scripts call this as FindPath but reach FindPathScript, which takes a Lua function instead
    // of a std::function.
    c.Method("FindPath", &HexGrid::FindPathScript)
        .Args({"fromCell", "toCell", "maxSearch", "callback"})
        .Doc("one expansion per frame; callback(found, path) with path nil when nothing was found");
}

}  // namespace tessary
