/*
 * Builds a scene from a JSON layout and a map file, finds the background tile or point under the
 * cells of block [0, 0], and saves the result as JSON. RunCellMapping drives it in order: read
 * both files, parse the layout, open the application and world scopes, load the map, place the
 * cameras and tiles, then map and save. The layout helpers return false or null on bad input and
 * leave a message in a shared `error` string, with callers prefixing the key, so the text on
 * stderr reads as a path into the layout.
 */
#include "CellMappingCommand.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/json/JsonRead.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexCellMapping.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMapFileLoad.h"

namespace tessary {
namespace {

using nlohmann::json;

// Returns 1, the exit code for a failure, so a caller can report and leave with one `return
// Fail(...)`.
int Fail(const std::string& message) {
    std::cerr << "tessary-hexmap: error: " << message << "\n";
    return 1;
}

// False only when the file cannot be opened. An empty file gives true and empty text, which is
// left to the parsers.
bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// [x, y, z] of finite numbers.
bool Vec3(const json& node, const char* key, Vector3& out, std::string& error) {
    // find() gives end() for a missing key, so absence and a wrong type share one message.
    const auto it = node.find(key);
    if (it == node.end() || !it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        !(*it)[2].is_number()) {
        error = std::string(key) + ": expected [x, y, z]";
        return false;
    }
    out = Vector3{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    // Tested after narrowing to float: 1e39 is a valid JSON number but does not fit a float, so it
    // is refused here. `out` has been overwritten by then and must not be used after a false
    // return.
    if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) {
        error = std::string(key) + ": expected finite numbers";
        return false;
    }
    return true;
}

bool Number(const json& node, const char* key, double lo, double hi, double& out, std::string& error) {
    const auto it = node.find(key);
    // Written as a negated "inside the range" test so that a NaN would fail as well. Both limits
    // are accepted.
    if (it == node.end() || !it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi)) {
        error = std::string(key) + ": expected a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    out = it->get<double>();
    return true;
}

Camera* MakeCamera(World& world, const json& layout, const char* key, std::string& error) {
    const auto it = layout.find(key);
    if (it == layout.end() || !it->is_object()) {
        error = std::string(key) + ": expected an object with position, rotation, orthographicSize";
        return nullptr;
    }
    Vector3 position, rotation;
    double size = 0;
    // The chain stops at the first bad field, so `error` names that one. A bad position under
    // "bgCamera" ends up as "bgCamera.position: expected [x, y, z]".
    if (!Vec3(*it, "position", position, error) || !Vec3(*it, "rotation", rotation, error) ||
        !Number(*it, "orthographicSize", 0.001, 1e6, size, error)) {
        error = std::string(key) + "." + error;
        return nullptr;
    }
    // The object is created after all fields have been read, so a refused camera leaves nothing
    // behind in the world.
    SceneObject* o = world.CreateObject(key);
    o->transform()->SetPosition(position);
    o->transform()->SetEulerAngles(rotation);
    Camera* camera = o->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(static_cast<float>(size));
    return camera;
}

// What the tile mapping needs to know about the grid: its size in tiles and the position of the
// tile at column 0, row 0.
struct Tiles {
    int countX = 0, countZ = 0;
    Vector3 first;
};

// Creates countZ rows of countX box colliders. A bad entry in "materials" is noticed while
// creating, so on false some tiles may already exist in the world; the caller gives up at that
// point.
bool MakeTiles(World& world, const json& layout, Tiles& tiles, std::string& error) {
    const auto it = layout.find("tiles");
    if (it == layout.end() || !it->is_object()) {
        error = "tiles: expected an object";
        return false;
    }
    double countX = 0, countZ = 0, width = 0, depth = 0, background = 0;
    if (!Vec3(*it, "first", tiles.first, error) || !Number(*it, "countX", 1, 4096, countX, error) ||
        !Number(*it, "countZ", 1, 4096, countZ, error) || !Number(*it, "width", 1e-3, 1e6, width, error) ||
        !Number(*it, "depth", 1e-3, 1e6, depth, error) || !Number(*it, "background", 0, 1e6, background, error)) {
        error = "tiles." + error;
        return false;
    }
    // The counts are read as doubles and truncated, so 3.7 makes 3 tiles. The lower limit of 1
    // keeps the grid from being empty.
    tiles.countX = static_cast<int>(countX);
    tiles.countZ = static_cast<int>(countZ);
    // Material ids row by row ("materials": [[...], ...]), or one for every tile ("material").
    const auto materials = it->find("materials");
    double material = 0;
    // "material" is read only when "materials" is absent; with both present the single id is
    // ignored.
    if (materials == it->end() && !Number(*it, "material", 0, 1e6, material, error)) {
        error = "tiles: give \"material\" or \"materials\" (" + error + ")";
        return false;
    }
    for (int row = 0; row < tiles.countZ; ++row) {
        for (int col = 0; col < tiles.countX; ++col) {
            int mat = static_cast<int>(material);
            if (materials != it->end()) {
                // Row and column are checked against the array sizes before indexing, because
                // operator[] on a const json does no bounds check. Rows or columns beyond the grid
                // are ignored.
                const json* m = materials->is_array() && row < static_cast<int>(materials->size()) &&
                                        (*materials)[row].is_array() && col < static_cast<int>((*materials)[row].size())
                                    ? &(*materials)[row][col]
                                    : nullptr;
                if (!m || !m->is_number_integer()) {
                    error = "tiles.materials: expected countZ rows of countX integers";
                    return false;
                }
                mat = m->get<int>();
            }
            // The name carries the tile's data: background 2, material 7, column 1, row 0 gives
            // "2+7+1+0".
            SceneObject* tile = world.CreateObject(std::to_string(static_cast<int>(background)) + "+" + std::to_string(mat) +
                                                   "+" + std::to_string(col) + "+" + std::to_string(row));
            // Columns run along x and rows along z. With first (10, 0, 20), width 4 and depth 5,
            // the tile at column 2, row 3 is placed at (18, 0, 35).
            tile->transform()->SetPosition(tiles.first + Vector3{static_cast<float>(col * width), 0.0f,
                                                                  static_cast<float>(row * depth)});
            // As wide and deep as the spacing, so neighbouring boxes meet without a gap.
            tile->AddComponent<BoxCollider>()->SetSize({static_cast<float>(width), 0.01f, static_cast<float>(depth)});
        }
    }
    return true;
}

}  // namespace

int RunCellMapping(const CellMappingOptions& options) {
    std::string mapText, layoutText, error;
    if (!ReadText(options.mapPath, mapText)) return Fail("cannot read " + options.mapPath);
    if (!ReadText(options.layoutPath, layoutText)) return Fail("cannot read " + options.layoutPath);
    json layout;
    if (!ReadJson(layoutText, options.layoutPath, layout, error, 16)) return Fail(error);
    // An array or a bare number is valid JSON too, so it gets its own message here instead of a
    // complaint about a missing screenWidth.
    if (!layout.is_object()) return Fail(options.layoutPath + ": expected an object");

    RegisterModules();
    Application app;
    ScopedCurrentApplication appScope(app);
    app.SetPersistentDataPath(options.dataDir);
    double width = 0, height = 0, pitchX = 0, pitchZ = 0;
    if (!Number(layout, "screenWidth", 1, 16384, width, error) || !Number(layout, "screenHeight", 1, 16384, height, error) ||
        !Number(layout, "blockPitchX", 1, 1 << 20, pitchX, error) || !Number(layout, "blockPitchZ", 1, 1 << 20, pitchZ, error)) {
        return Fail(options.layoutPath + ": " + error);
    }
    app.screen().SetSize(static_cast<int>(width), static_cast<int>(height));

    World world(std::make_shared<ManualClock>());
    World::Scope scope(world);
    HexMap* map = world.CreateObject("HexMap")->AddComponent<HexMap>();
    map->SetGridMaxWidthAdnHeight(static_cast<int>(pitchX), static_cast<int>(pitchZ));
    if (!LoadHexMapText(*map, mapText, Color{}, error)) return Fail(options.mapPath + ": " + error);
    Camera* main = MakeCamera(world, layout, "mainCamera", error);
    // Tried only after the main camera worked, so `error` keeps the first failure. A null `bg`
    // below therefore stands for either camera.
    Camera* bg = main ? MakeCamera(world, layout, "bgCamera", error) : nullptr;
    Tiles tiles;
    if (!bg || !MakeTiles(world, layout, tiles, error)) return Fail(options.layoutPath + ": " + error);

    const HexGrid& grid = *map->GetHexGrid(0, 0);
    std::size_t found = 0;
    std::string text;
    // Points mode does not use `tiles`, yet the layout must still have a valid "tiles" section,
    // because MakeTiles has run by now in both modes.
    if (options.points) {
        const SLGCellToBgData data = HexCellMapping::BuildSocialCellMapping(grid, *main, *bg);
        found = data.SLGCellToBgDataItems.size();
        text = ToJson(data);
    } else {
        const BgMapConfig config = HexCellMapping::BuildCellMapping(grid, *main, *bg, tiles.countX, tiles.countZ, tiles.first);
        found = config.BgMapConfigItems.size();
        text = ToJson(config);
    }
    std::filesystem::path path;
    // `path` is used for the messages below; SaveFile is given the bare output name, not this
    // path.
    if (!SLGTools::FileUtils::SaveFilePath(options.dataDir, options.outName, path, error)) return Fail(error);
    if (!SLGTools::FileUtils::SaveFile(options.outName, text)) return Fail("cannot save " + path.string());
    std::cout << path.string() << ": " << found << " of " << grid.Cells().size() << " cells of block [0, 0] over "
              << (options.points ? "the background" : "a tile") << "\n";
    return 0;
}

}  // namespace tessary
