/*
 * Builds a whole map in memory from a short JSON description. The radii and block counts are read
 * and range-checked first, then every block is allocated with its cells, and last the layers add
 * their ids to the cells they cover. All work happens on a local map that is moved to the caller's
 * only at the end, so a failure at any stage leaves the output untouched. Helpers return false
 * with a reason in the shared error string, which the main function prefixes.
 */
#include "worldmap/hex/HexMapDescription.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json/JsonRead.h"

namespace tessary {
namespace {

using nlohmann::json;

// The value must be a JSON integer from lo to hi inclusive; 16.0 is refused because it is stored
// as a floating-point number. A non-empty where puts the path in front of the key, as in
// "layers[2].id".
bool Int(const json& node, const char* key, int lo, int hi, int& out, std::string& error, const std::string& where = "") {
    const auto it = node.find(key);
    const std::string name = where.empty() ? key : where + "." + key;
    if (it == node.end()) {
        error = "missing \"" + name + "\"";
        return false;
    }
    // An unsigned value above the signed 64-bit range turns negative in the first two tests:
    // 18446744073709551615 reads as -1, which a layer id would accept. The unsigned comparison
    // catches it.
    if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi ||
        (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(hi))) {
        error = name + ": expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    out = it->get<int>();
    return true;
}

bool Radius(const json& node, const char* key, float& out, std::string& error) {
    const auto it = node.find(key);
    if (it == node.end() || !it->is_number()) {
        error = std::string(key) + ": expected a number";
        return false;
    }
    // The range is tested on the double, before narrowing to float. Whole numbers such as 1 are
    // accepted too.
    const double v = it->get<double>();
    if (!std::isfinite(v) || v <= 0.0 || v > 1e6) {
        error = std::string(key) + ": expected a number greater than 0 and at most 1e6";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

struct Size {
    int columns = 0, rows = 0, width = 0, height = 0;
    // Both factors are range-checked before use, at most 64 blocks of 1024 cells, so the product
    // is at most 65,536 and fits an int.
    int MapWidth() const { return columns * width; }
    int MapHeight() const { return rows * height; }
};

// Appends `id` to the cell at whole-map offset (x, z).
void AddLayer(SLGMapData& map, const Size& size, int x, int z, int id) {
    // Division picks the block and the remainder the cell inside it. With 16 x 16 blocks, (30, 7)
    // falls in block column 1, row 0, at local (14, 7), which is index 7 * 16 + 14 = 126.
    SLGGridItem& block = map.gridLists[x / size.width].cellGrids[z / size.height];
    const int lx = x % size.width, lz = z % size.height;
    block.CellItems[static_cast<std::size_t>(lz) * size.width + lx].EventLayers.push_back(id);
}

// A layer with "cells" is taken as a list and its rectangle keys are not read. A failure halfway
// leaves ids already added in map, which is why the caller passes its local copy.
bool Layer(const json& layer, const std::string& where, const Size& size, SLGMapData& map, std::string& error) {
    if (!layer.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    int id = 0;
    if (!Int(layer, "id", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), id, error, where)) return false;
    const auto cells = layer.find("cells");
    if (cells != layer.end()) {
        if (!cells->is_array()) {
            error = where + ".cells: expected an array of [x, z] pairs";
            return false;
        }
        for (std::size_t k = 0; k < cells->size(); ++k) {
            const json& c = (*cells)[k];
            const std::string at = where + ".cells[" + std::to_string(k) + "]";
            if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer()) {
                error = at + ": expected an [x, z] pair of integers";
                return false;
            }
            // An integer too large for the signed type turns negative here and is refused by the
            // test against 0.
            const long long x = c[0].get<long long>(), z = c[1].get<long long>();
            if (x < 0 || z < 0 || x >= size.MapWidth() || z >= size.MapHeight()) {
                error = at + ": outside the map (" + std::to_string(size.MapWidth()) + " x " +
                        std::to_string(size.MapHeight()) + " cells)";
                return false;
            }
            // Nothing filters duplicates: a cell listed twice in one layer receives the id twice.
            AddLayer(map, size, static_cast<int>(x), static_cast<int>(z), id);
        }
        return true;
    }
    int x = 0, z = 0, width = 0, height = 0;
    // x and z have to be read before the sizes, whose upper limits depend on them. On a map 48
    // wide, x = 40 allows a width of at most 8, so the loops below stay inside the map.
    if (!Int(layer, "x", 0, size.MapWidth() - 1, x, error, where) || !Int(layer, "z", 0, size.MapHeight() - 1, z, error, where) ||
        !Int(layer, "width", 1, size.MapWidth() - x, width, error, where) ||
        !Int(layer, "height", 1, size.MapHeight() - z, height, error, where)) {
        error += " (a layer is a rectangle x, z, width, height inside the map, or a list of \"cells\")";
        return false;
    }
    for (int cz = z; cz < z + height; ++cz)
        for (int cx = x; cx < x + width; ++cx) AddLayer(map, size, cx, cz, id);
    return true;
}

}  // namespace

bool BuildMapFromDescription(std::string_view description, SLGMapData& out, std::string& error) {
    json d;
    if (!ReadJson(description, "map description", d, error, 16)) return false;
    // Callers may pass error itself as the reason: the joined string is complete before it is
    // assigned.
    const auto fail = [&](const std::string& why) {
        error = "map description: " + why;
        return false;
    };
    if (!d.is_object()) return fail("expected an object");
    SLGMapData map;
    Size size;
    if (!Radius(d, "OuterRadius", map.OuterRadius, error) || !Radius(d, "InnerRadius", map.InnerRadius, error) ||
        !Int(d, "blockColumns", 1, kMaxDescriptionBlocks, size.columns, error) ||
        !Int(d, "blockRows", 1, kMaxDescriptionBlocks, size.rows, error) ||
        !Int(d, "blockWidth", 1, kMaxDescriptionBlockSize, size.width, error) ||
        !Int(d, "blockHeight", 1, kMaxDescriptionBlockSize, size.height, error)) {
        return fail(error);
    }
    // The product needs 64 bits, as 65,536 x 65,536 exceeds an int. Testing it here keeps an
    // oversized map from being allocated; 4096 x 4096 is exactly the limit and passes.
    if (static_cast<long long>(size.MapWidth()) * size.MapHeight() > kMaxDescriptionCells) {
        return fail("more than " + std::to_string(kMaxDescriptionCells) + " cells");
    }
    map.Width = size.MapWidth();
    map.Height = size.MapHeight();
    map.gridLists.resize(size.columns);
    for (SLGGridList& column : map.gridLists) {
        column.cellGrids.resize(size.rows);
        for (SLGGridItem& block : column.cellGrids) {
            block.GridWidth = size.width;
            block.GridHeight = size.height;
            block.CellItems.resize(static_cast<std::size_t>(size.width) * size.height);
            for (int z = 0; z < size.height; ++z)
                for (int x = 0; x < size.width; ++x) block.CellItems[static_cast<std::size_t>(z) * size.width + x].Coordinate = {x, z};
        }
    }
    const auto layers = d.find("layers");
    if (layers != d.end()) {
        if (!layers->is_array()) return fail("layers: expected an array");
        // Ids are appended as layers are read, so this order is the order inside each cell's list.
        for (std::size_t k = 0; k < layers->size(); ++k) {
            if (!Layer((*layers)[k], "layers[" + std::to_string(k) + "]", size, map, error)) return fail(error);
        }
    }
    out = std::move(map);
    return true;
}

}  // namespace tessary
