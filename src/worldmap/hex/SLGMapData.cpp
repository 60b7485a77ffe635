/*
 * Converts map files between JSON text and the SLGMapData records. ParseSLGMapData turns the text
 * into a JSON document, and MapReader walks it from the root through block columns and blocks down
 * to the cells, checking each member it reads. The first failure stops the walk and leaves its
 * place and reason in the error string. WriteSLGMapData emits the same keys that the reader
 * requires, and the Reflect functions describe the records to the class registry.
 */
#include "worldmap/hex/SLGMapData.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json/JsonRead.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {
namespace {

using nlohmann::json;

// Reads one record level; `path` names the place for errors ("gridLists[0].cellGrids[1]").
class MapReader {
public:
    // The reader keeps a reference, so the caller's string must outlive it.
    explicit MapReader(std::string& error) : error_(error) {}

    // On failure `out` is left partly filled; ParseSLGMapData therefore passes a local record. The
    // empty path stands for the root, whose errors carry no place of their own.
    bool Map(const json& node, SLGMapData& out) {
        if (!node.is_object()) return Fail("", "expected an object");
        const json* lists = Member(node, "", "gridLists", json::value_t::array);
        if (!lists) return false;
        out.gridLists.resize(lists->size());
        for (std::size_t w = 0; w < lists->size(); ++w) {
            if (!GridList((*lists)[w], Index("gridLists", w), out.gridLists[w])) return false;
        }
        // The && chain stops at the first bad member, so error_ describes that one and is not
        // overwritten by a later one.
        return Int(node, "", "Width", 0, std::numeric_limits<int>::max(), out.Width) &&
               Int(node, "", "Height", 0, std::numeric_limits<int>::max(), out.Height) &&
               Float(node, "", "OuterRadius", out.OuterRadius) && Float(node, "", "InnerRadius", out.InnerRadius);
    }

private:
    bool GridList(const json& node, const std::string& path, SLGGridList& out) {
        if (!node.is_object()) return Fail(path, "expected an object");
        const json* grids = Member(node, path, "cellGrids", json::value_t::array);
        if (!grids) return false;
        out.cellGrids.resize(grids->size());
        for (std::size_t h = 0; h < grids->size(); ++h) {
            if (!GridItem((*grids)[h], Index(path + ".cellGrids", h), out.cellGrids[h])) return false;
        }
        return true;
    }

    bool GridItem(const json& node, const std::string& path, SLGGridItem& out) {
        if (!node.is_object()) return Fail(path, "expected an object");
        const json* cells = Member(node, path, "CellItems", json::value_t::array);
        if (!cells) return false;
        out.CellItems.resize(cells->size());
        for (std::size_t i = 0; i < cells->size(); ++i) {
            // Hands over the block's path and the index instead of a finished cell path, which
            // would cost a string per cell.
            if (!CellItem((*cells)[i], path, i, out.CellItems[i])) return false;
        }
        return Int(node, path, "GridWidth", 0, std::numeric_limits<int>::max(), out.GridWidth) &&
               Int(node, path, "GridHeight", 0, std::numeric_limits<int>::max(), out.GridHeight);
    }

    // Hot loop of a load (tens of thousands of cells): the place is only spelled out on failure.
    bool CellItem(const json& node, const std::string& gridPath, std::size_t i, SLGCellItem& out) {
        if (!node.is_object()) return Fail(CellPath(gridPath, i), "expected an object");
        const auto coordinate = node.find("Coordinate");
        if (coordinate == node.end()) return Fail(CellPath(gridPath, i), "missing \"Coordinate\"");
        if (!coordinate->is_object()) return Fail(CellPath(gridPath, i) + ".Coordinate", "expected an object");
        // Coordinate does not know the cell's place, so it leaves only the reason in
        // coordinateError_. If x fails, z is not read, and the reason stays that of x.
        if (!Coordinate(*coordinate, 'x', out.Coordinate.x) || !Coordinate(*coordinate, 'z', out.Coordinate.z)) {
            return Fail(CellPath(gridPath, i) + ".Coordinate", coordinateError_);
        }
        const auto layers = node.find("EventLayers");
        if (layers == node.end()) return Fail(CellPath(gridPath, i), "missing \"EventLayers\"");
        if (!layers->is_array()) return Fail(CellPath(gridPath, i) + ".EventLayers", "expected an array");
        // An empty array is accepted and gives a cell without event layers. The ids may be
        // negative.
        out.EventLayers.resize(layers->size());
        for (std::size_t k = 0; k < layers->size(); ++k) {
            if (!IntValue((*layers)[k], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                          out.EventLayers[k])) {
                return Fail(Index(CellPath(gridPath, i) + ".EventLayers", k), "expected an integer within int");
            }
        }
        return true;
    }

    bool Coordinate(const json& node, char axis, int& out) {
        // Builds a zero-terminated one-letter key, as find needs a C string here.
        const char key[2] = {axis, 0};
        const auto it = node.find(key);
        if (it == node.end()) {
            coordinateError_ = std::string("missing \"") + key + "\"";
            return false;
        }
        if (!IntValue(*it, -kMaxMapCoordinate, kMaxMapCoordinate, out)) {
            coordinateError_ = std::string(key) + ": expected an integer within +-" + std::to_string(kMaxMapCoordinate);
            return false;
        }
        return true;
    }

    // Accepts integer tokens only: 5 passes, 5.0 is stored as a floating-point number and is
    // refused. The bounds must lie within int, so that the final cast loses nothing, and hi must
    // not be negative, as it is compared unsigned. `out` is untouched on failure.
    static bool IntValue(const json& node, long long lo, long long hi, int& out) {
        long long v = 0;
        // This test comes first because is_number_integer is true for unsigned values too. The
        // comparison must precede the cast: 18446744073709551615 would otherwise become -1 and
        // could pass as a small negative number.
        if (node.is_number_unsigned()) {
            const auto u = node.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi)) return false;
            v = static_cast<long long>(u);
        } else if (node.is_number_integer()) {
            v = node.get<std::int64_t>();
        } else {
            return false;
        }
        if (v < lo || v > hi) return false;
        out = static_cast<int>(v);
        return true;
    }

    // The returned pointer refers into the parsed document and is valid only while that lives
    // unchanged. The exact type comparison suits arrays and objects; it would not suit integers,
    // which the library stores under two types.
    const json* Member(const json& node, const std::string& path, const char* key, json::value_t type) {
        const auto it = node.find(key);
        if (it == node.end()) {
            Fail(path, std::string("missing \"") + key + "\"");
            return nullptr;
        }
        if (it->type() != type) {
            Fail(Join(path, key), type == json::value_t::array ? "expected an array" : "expected an object");
            return nullptr;
        }
        return &*it;
    }

    bool Int(const json& node, const std::string& path, const char* key, long long lo, long long hi, int& out) {
        const auto it = node.find(key);
        if (it == node.end()) return Fail(path, std::string("missing \"") + key + "\"");
        if (!IntValue(*it, lo, hi, out)) {
            // The wording follows the lower bound: only a bound of 0 speaks of a non-negative
            // integer.
            return Fail(Join(path, key), lo == 0 ? "expected a non-negative integer within int" : "expected an integer");
        }
        return true;
    }

    // Whole numbers are accepted as well, so 10 is read as 10.0.
    bool Float(const json& node, const std::string& path, const char* key, float& out) {
        const auto it = node.find(key);
        if (it == node.end()) return Fail(path, std::string("missing \"") + key + "\"");
        if (!it->is_number()) return Fail(Join(path, key), "expected a number");
        const double v = it->get<double>();
        // The range is checked in double because converting a value beyond the float range, such
        // as 1e39, is undefined behaviour.
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
            return Fail(Join(path, key), "expected a finite number within the float range");
        }
        out = static_cast<float>(v);
        return true;
    }

    // Leaves out the dot at the root: "Width" alone, but "gridLists[0].cellGrids[1].GridWidth"
    // inside a block.
    static std::string Join(const std::string& path, const char* key) {
        return path.empty() ? std::string(key) : path + "." + key;
    }
    static std::string Index(const std::string& path, std::size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }
    static std::string CellPath(const std::string& gridPath, std::size_t i) { return Index(gridPath + ".CellItems", i); }

    // Returns false at all times, so that a caller can record the error and leave in one
    // statement.
    bool Fail(const std::string& path, const std::string& what) {
        error_ = path.empty() ? what : path + ": " + what;
        return false;
    }

    std::string& error_;
    // Reason of the last failed Coordinate call; CellItem reads it only right after such a
    // failure.
    std::string coordinateError_;
};

void AppendInt(std::string& out, long long v) {
    // The longest value, the smallest long long, takes 20 characters. to_chars writes no
    // terminator, so the end pointer sets the length.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    out.append(buffer, end);
}

// Needs a finite value, as infinity would come out as "inf", which is not JSON. 10.0 is written as
// 10, which the reader's Float takes back.
void AppendFloat(std::string& out, float v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;  // shortest round-trip form
    out.append(buffer, end);
}

}  // namespace

// All or nothing: `out` is replaced only after the whole document has passed, so a failed load
// leaves the caller's record as it was.
bool ParseSLGMapData(std::string_view text, SLGMapData& out, std::string& error) {
    json document;
    if (!ReadJson(text, "map file", document, error, kMaxMapJsonDepth)) return false;
    SLGMapData parsed;
    MapReader reader(error);
    if (!reader.Map(document, parsed)) {
        error = "map file: " + error;
        return false;
    }
    out = std::move(parsed);
    return true;
}

// Writes compact JSON with the keys in a fixed order, ending in a newline. No string value from
// the record is written, so nothing needs escaping.
std::string WriteSLGMapData(const SLGMapData& data) {
    std::string out;
    out.reserve(64);
    out += "{\"gridLists\":[";
    for (std::size_t w = 0; w < data.gridLists.size(); ++w) {
        if (w) out += ',';
        out += "{\"cellGrids\":[";
        const auto& grids = data.gridLists[w].cellGrids;
        for (std::size_t h = 0; h < grids.size(); ++h) {
            if (h) out += ',';
            out += "{\"CellItems\":[";
            const auto& cells = grids[h].CellItems;
            // A first estimate, not a limit. The fixed text of a cell with its comma is 44
            // characters, so x 3, z 7 and the single id 2 make 47; longer cells just let the
            // string grow.
            out.reserve(out.size() + cells.size() * 48);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i) out += ',';
                out += "{\"Coordinate\":{\"x\":";
                AppendInt(out, cells[i].Coordinate.x);
                out += ",\"z\":";
                AppendInt(out, cells[i].Coordinate.z);
                out += "},\"EventLayers\":[";
                for (std::size_t k = 0; k < cells[i].EventLayers.size(); ++k) {
                    if (k) out += ',';
                    AppendInt(out, cells[i].EventLayers[k]);
                }
                out += "]}";
            }
            out += "],\"GridWidth\":";
            AppendInt(out, grids[h].GridWidth);
            out += ",\"GridHeight\":";
            AppendInt(out, grids[h].GridHeight);
            out += '}';
        }
        out += "]}";
    }
    out += "],\"Width\":";
    AppendInt(out, data.Width);
    out += ",\"Height\":";
    AppendInt(out, data.Height);
    out += ",\"OuterRadius\":";
    AppendFloat(out, data.OuterRadius);
    out += ",\"InnerRadius\":";
    AppendFloat(out, data.InnerRadius);
    out += "}\n";
    return out;
}

// The names given here equal the JSON keys, but reader and writer spell those out themselves, so
// renaming a key means changing all three places.
void SLGCoordinate::Reflect(ClassBuilder<SLGCoordinate>& c) {
    c.ValueType().Doc("Offset coordinates of a cell in a map file: column x, row z.");
    c.Constructor<>();
    c.Field("x", &SLGCoordinate::x);
    c.Field("z", &SLGCoordinate::z);
}

void SLGCellItem::Reflect(ClassBuilder<SLGCellItem>& c) {
    c.ValueType().Doc("One cell of a map file: offset coordinates and event-layer ids.");
    c.Constructor<>();
    c.Field("Coordinate", &SLGCellItem::Coordinate);
    // The reader lets an empty list through, so code that takes the first id has to check for one.
    c.Field("EventLayers", &SLGCellItem::EventLayers).Doc("the first id is the cell's initial event id");
}

void SLGGridItem::Reflect(ClassBuilder<SLGGridItem>& c) {
    c.ValueType().Doc("One block of a map file; GridWidth x GridHeight cells, row by row.");
    c.Constructor<>();
    c.Field("CellItems", &SLGGridItem::CellItems);
    c.Field("GridWidth", &SLGGridItem::GridWidth);
    c.Field("GridHeight", &SLGGridItem::GridHeight);
}

void SLGGridList::Reflect(ClassBuilder<SLGGridList>& c) {
    c.ValueType().Doc("One block column of a map file.");
    c.Constructor<>();
    c.Field("cellGrids", &SLGGridList::cellGrids);
}

void SLGMapData::Reflect(ClassBuilder<SLGMapData>& c) {
    c.ValueType().Doc("The root record of a map file.");
    c.Constructor<>();
    c.Field("gridLists", &SLGMapData::gridLists).Doc("block columns");
    c.Field("Width", &SLGMapData::Width);
    c.Field("Height", &SLGMapData::Height);
    c.Field("OuterRadius", &SLGMapData::OuterRadius);
    c.Field("InnerRadius", &SLGMapData::InnerRadius);
}

}  // namespace tessary
