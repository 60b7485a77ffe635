/*
 * Keeps a cell's state in step with the cell table of its grid. Path scores live in one place at a
 * time: the table entry while InTable() holds, the cell's own fields otherwise. The obstacle flag
 * and the neighbour links are kept in the cell, and the table is told after each change made
 * through the setters. Moving between the two homes needs an order: KeepScores before LeaveTable,
 * or the scores in the table are lost to the cell.
 */
#include "worldmap/hex/HexCell.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "worldmap/hex/HexCellTable.h"

namespace tessary {

// The table is shared and can outlive the cell, so the cell gives up its entry here.
HexCell::~HexCell() {
    if (table_) table_->Detach(tableIndex_, this);
}

// Having a table is not enough: the entry must still be this cell's. Otherwise the accessors fall
// back to the cell's own fields.
bool HexCell::InTable() const { return table_ && table_->Holds(this, tableIndex_); }

// Call it after `neighbors` has been written. Outside a table there is nothing to bring up to
// date.
void HexCell::RefreshLink(int direction) {
    if (InTable()) table_->RefreshSlot(tableIndex_, direction);
}

// Unlike the scores, the flag is written in both places, so IsObstacle() needs no table and the
// flag survives leaving it.
void HexCell::SetIsObstacle(bool obstacle) {
    isObstacle_ = obstacle;
    if (InTable()) table_->SetObstacle(tableIndex_, obstacle);
}

float HexCell::F() const {
    if (!InTable()) return f_;
    // Null means the entry has no current scores. The cell then reads 0, not f_, which can be a
    // leftover from before it joined. G and H work the same way.
    const HexCellTable::Node* n = table_->Current(tableIndex_);
    return n ? n->f : 0.0f;
}

float HexCell::G() const {
    if (!InTable()) return g_;
    const HexCellTable::Node* n = table_->Current(tableIndex_);
    return n ? n->g : 0.0f;
}

float HexCell::H() const {
    if (!InTable()) return h_;
    const HexCellTable::Node* n = table_->Current(tableIndex_);
    return n ? n->h : 0.0f;
}

Handle<HexCell> HexCell::PathParent() const {
    if (!InTable()) return pathParent_;
    const HexCellTable::Node* n = table_->Current(tableIndex_);
    if (!n || n->parent == HexCellTable::kNoParent) return Handle<HexCell>();
    // An entry names its parent by index in the same table; a parent from elsewhere is kept as a
    // handle in the cell.
    if (n->parent == HexCellTable::kOutsideParent) return pathParent_;
    HexCell* parent = table_->Cell(n->parent);
    return parent ? Handle<HexCell>(parent) : Handle<HexCell>();
}

// Only one place is written, so f_ goes stale while the cell is in a table, until KeepScores
// refreshes it. The same holds for g_ and h_.
void HexCell::SetF(float value) {
    if (InTable()) table_->Touch(tableIndex_).f = value;
    else f_ = value;
}

void HexCell::SetG(float value) {
    if (InTable()) table_->Touch(tableIndex_).g = value;
    else g_ = value;
}

void HexCell::SetH(float value) {
    if (InTable()) table_->Touch(tableIndex_).h = value;
    else h_ = value;
}

void HexCell::SetPathParent(const Handle<HexCell>& parent) {
    if (!InTable()) {
        pathParent_ = parent;
        return;
    }
    HexCellTable::Node& n = table_->Touch(tableIndex_);
    // The index is stored only if the parent holds its entry in this same table; in another table
    // the number would name a different cell. Without a parent, pathParent_ may keep an old
    // handle, which PathParent() ignores because it tests kNoParent first.
    const HexCell* p = parent.TryGet();
    if (!p) {
        n.parent = HexCellTable::kNoParent;
    } else if (p->table_ == table_ && table_->Holds(p, p->tableIndex_)) {
        n.parent = p->tableIndex_;
    } else {
        n.parent = HexCellTable::kOutsideParent;
        pathParent_ = parent;
    }
}

void HexCell::JoinTable(const std::shared_ptr<HexCellTable>& table, int index) {
    // The old table's scores are copied into the fields first, since LeaveTable drops the way to
    // them.
    if (table_) {
        KeepScores();
        LeaveTable();
    }
    // With no table or an index out of range the cell stays outside and goes on using its own
    // fields.
    if (!table || index < 0 || index >= table->Size()) return;
    const float f = f_, g = g_, h = h_;
    const Handle<HexCell> parent = pathParent_;
    // Table, index and attachment must come before the setters below, which would otherwise write
    // to the cell's own fields.
    table_ = table;
    tableIndex_ = index;
    table->Attach(index, this);
    SetF(f);  // the scores the cell showed before it joined stay visible
    SetG(g);
    SetH(h);
    // A parent that has not joined yet is recorded as an outside parent and still resolves through
    // its handle.
    SetPathParent(parent);
}

// Copies without leaving: reads still come from the entry until LeaveTable is called.
void HexCell::KeepScores() {
    if (!InTable()) return;
    const float f = F(), g = G(), h = H();
    const Handle<HexCell> parent = PathParent();
    f_ = f;
    g_ = g;
    h_ = h;
    pathParent_ = parent;
}

void HexCell::LeaveTable() {
    if (!table_) return;
    // Detaches only an entry that is still this cell's, so another cell at that index is not
    // disturbed.
    if (InTable()) table_->Detach(tableIndex_, this);
    table_.reset();
    tableIndex_ = -1;
}

HexCell* HexCell::GetNeighbor(HexDirection direction) const {
    // Scripts can pass any integer, so the direction is checked before it indexes the six slots.
    if (!HexDirectionExtension::IsValid(direction)) return nullptr;
    const Handle<HexCell>& n = neighbors[static_cast<int>(direction)];
    return IsNull(n) ? nullptr : n.Get();
}

void HexCell::SetNeighbor(HexDirection direction, HexCell* cell) {
    // Opposite gives no value for a bad direction, so this one test also guards both array
    // accesses.
    const auto opposite = HexDirectionExtension::Opposite(direction);
    if (!opposite || !cell) {
        Log::ErrorF("HexCell.SetNeighbor: needs a direction 0-5 and a cell (direction {0})",
                    static_cast<int>(direction));
        return;
    }
    neighbors[static_cast<int>(direction)] = Handle<HexCell>(cell);
    cell->neighbors[static_cast<int>(*opposite)] = Handle<HexCell>(this);
    RefreshLink(static_cast<int>(direction));
    cell->RefreshLink(static_cast<int>(*opposite));
}

// Empties this cell's slots only; its former neighbours keep their links to it until they are
// cleared or linked anew.
void HexCell::ClearNeighbors() {
    neighbors.fill(Handle<HexCell>());
    for (int d = 0; d < 6; ++d) RefreshLink(d);
}

void HexCell::ShowLayer(const std::vector<int>& showLayerId, const std::map<int, Color>& layerColor) {
    // The order of showLayerId decides, not that of EventLayers: with {3, 5} to show and a cell
    // carrying {5, 3}, layer 3 wins. If 3 has no colour the search ends there, and 5 is not tried.
    for (const int id : showLayerId) {
        if (std::find(EventLayers.begin(), EventLayers.end(), id) == EventLayers.end()) continue;
        const auto it = layerColor.find(id);
        if (it == layerColor.end()) {
            Log::ErrorF("HexCell.ShowLayer: the given key '{0}' was not present in the colour map", id);
            return;
        }
        Color_ = it->second;
        return;
    }
}

// H must be set before this call, because F is not worked out again when H changes later. With H 4
// and g 2.5, F becomes 6.5.
void HexCell::UpdateParent(HexCell* parent, float g) {
    SetPathParent(parent ? Handle<HexCell>(parent) : Handle<HexCell>());
    SetG(g);
    SetF(H() + g);
}

namespace {
HexCell* NeighborOf(HexCell& cell, int direction) { return cell.GetNeighbor(static_cast<HexDirection>(direction)); }
void SetNeighborOf(HexCell& cell, int direction, HexCell* other) {
    cell.SetNeighbor(static_cast<HexDirection>(direction), other);
}
void ShowLayerOf(HexCell& cell, std::vector<int> showLayerId, std::vector<int> ids, std::vector<Color> colors) {
    std::map<int, Color> layerColor;
    // Stops at the shorter list. A repeated id keeps its last colour: ids {1, 2, 1} give layer 1
    // the third colour.
    for (std::size_t k = 0; k < ids.size() && k < colors.size(); ++k) layerColor[ids[k]] = colors[k];
    cell.ShowLayer(showLayerId, layerColor);
}
}  // namespace

void HexCell::Reflect(ClassBuilder<HexCell>& c) {
    c.Doc("One cell of a hex grid: place, colour, event layers, neighbours, path-search scores.");
    c.Field("x", &HexCell::x).Doc("column in its grid");
    c.Field("z", &HexCell::z).Doc("row in its grid");
    c.Field("i", &HexCell::i).Doc("index in its grid, z * width + x");
    c.Field("Coordinate", &HexCell::Coordinate).Doc("axial coordinate from the map");
    c.Field("Color", &HexCell::Color_).Doc("fill colour used when the grid mesh is built");
    c.Field("EventLayers", &HexCell::EventLayers).Doc("event-layer ids of the cell");
    c.Field("CurrentEventId", &HexCell::CurrentEventId).Doc("event id used by event colouring, -1 for none");
    c.Field("IsMasked", &HexCell::IsMasked);
    // Bound through getter and setter, as are the scores below, so that a script's change reaches
    // the table and not just the cell's copy.
    c.Property("IsObstacle", &HexCell::IsObstacle, &HexCell::SetIsObstacle)
        .Usage(kUsageDefault)
        .Doc("the path search never enters such a cell");
    c.Property("F", &HexCell::F, &HexCell::SetF).Usage(kUsageDefault).Doc("path score: G + H");
    c.Property("G", &HexCell::G, &HexCell::SetG).Usage(kUsageDefault).Doc("path cost so far");
    c.Property("H", &HexCell::H, &HexCell::SetH).Usage(kUsageDefault).Doc("path estimate to the goal");
    c.Property("PathParent", &HexCell::PathParent, &HexCell::SetPathParent)
        .Usage(kUsageScript | kUsageClone)
        .Doc("predecessor on the path being built");
    c.Method("GetNeighbor", &NeighborOf).Args({"direction"}).Doc("nil for an empty slot or a bad direction");
    c.Method("SetNeighbor", &SetNeighborOf).Args({"direction", "cell"}).Doc("links both ways");
    c.Method("SetColor", &HexCell::SetColor).Args({"color"}).Doc("does not redraw");
    c.Method("ShowLayer", &ShowLayerOf)
        .Args({"showLayerId", "layerIds", "layerColors"})
        .Doc("colour of the first listed layer the cell carries (layerColors[k] is the colour of layerIds[k])");
    c.Method("UpdateParent", &HexCell::UpdateParent).Args({"parent", "g"});
    c.Method("SetCurrentEventId", &HexCell::SetCurrentEventId).Args({"eventId"});
}

}  // namespace tessary
