#include "worldmap/hex/HexCell.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {

HexCell* HexCell::GetNeighbor(HexDirection direction) const {
    if (!HexDirectionExtension::IsValid(direction)) return nullptr;
    const Handle<HexCell>& n = neighbors[static_cast<int>(direction)];
    return IsNull(n) ? nullptr : n.Get();
}

void HexCell::SetNeighbor(HexDirection direction, HexCell* cell) {
    const auto opposite = HexDirectionExtension::Opposite(direction);
    if (!opposite || !cell) {
        Log::ErrorF("HexCell.SetNeighbor: needs a direction 0-5 and a cell (direction {0})",
                    static_cast<int>(direction));
        return;
    }
    neighbors[static_cast<int>(direction)] = Handle<HexCell>(cell);
    cell->neighbors[static_cast<int>(*opposite)] = Handle<HexCell>(this);
}

void HexCell::ClearNeighbors() { neighbors.fill(Handle<HexCell>()); }

void HexCell::ShowLayer(const std::vector<int>& showLayerId, const std::map<int, Color>& layerColor) {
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

void HexCell::UpdateParent(HexCell* parent, float g) {
    PathParent = parent ? Handle<HexCell>(parent) : Handle<HexCell>();
    G = g;
    F = H + g;
}

namespace {
HexCell* NeighborOf(HexCell& cell, int direction) { return cell.GetNeighbor(static_cast<HexDirection>(direction)); }
void SetNeighborOf(HexCell& cell, int direction, HexCell* other) {
    cell.SetNeighbor(static_cast<HexDirection>(direction), other);
}
void ShowLayerOf(HexCell& cell, std::vector<int> showLayerId, std::vector<int> ids, std::vector<Color> colors) {
    std::map<int, Color> layerColor;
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
    c.Field("IsObstacle", &HexCell::IsObstacle).Doc("the path search never enters such a cell");
    c.Field("F", &HexCell::F).Doc("path score: G + H");
    c.Field("G", &HexCell::G).Doc("path cost so far");
    c.Field("H", &HexCell::H).Doc("path estimate to the goal");
    c.Field("PathParent", &HexCell::PathParent).Doc("predecessor on the path being built");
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
