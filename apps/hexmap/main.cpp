// tessary-hexmap: world-map files from map descriptions, and checks of map files with the client's
// own reader (see docs/content.md, "World-map files").
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

#include "CellMappingCommand.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexMapDescription.h"
#include "worldmap/hex/SLGMapData.h"

namespace {

// False means the file could not be opened. An empty file reads as empty text and is left to the
// parser to refuse.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

int Fail(const std::string& message) {
    std::cerr << "tessary-hexmap: error: " << message << "\n";
    return 1;
}

// What a map file holds, as the client reads it.
void Summarise(const tessary::SLGMapData& map, std::ostream& out) {
    // A set, so an id shared by many cells is printed once and the ids come out ascending: cells
    // with layers {3, 1} and {3} print "1 3".
    std::set<int> layers;
    std::size_t cells = 0;
    for (const auto& column : map.gridLists)
        for (const auto& block : column.cellGrids) {
            cells += block.CellItems.size();
            for (const auto& cell : block.CellItems) layers.insert(cell.EventLayers.begin(), cell.EventLayers.end());
        }
    // Block size and blocks per column are taken from the first column and its first block, so the
    // map must have at least one of each. The cell total above is counted over all blocks instead.
    const auto& first = map.gridLists[0].cellGrids[0];
    out << map.gridLists.size() << " x " << map.gridLists[0].cellGrids.size() << " blocks of " << first.GridWidth
        << " x " << first.GridHeight << " cells (" << cells << " cells), map " << map.Width << " x " << map.Height
        << ", radii " << map.OuterRadius << " / " << map.InnerRadius << ", event layers:";
    for (int id : layers) out << " " << id;
    out << "\n";
}

}  // namespace

// Returns 0 on success and 1 when a command fails. The option variables are bound by reference and
// filled during parsing, so they are declared before the options and must live until the parse is
// done.
int main(int argc, char** argv) {
    using namespace tessary;
    CLI::App app{"Tessary world-map files: generate them from map descriptions and check them"};
    // Exactly one subcommand, which is why the code after the cell-mapping and generate branches
    // can take "check" for granted.
    app.require_subcommand(1);
    app.set_version_flag("--tool-version", std::string("tessary-hexmap ") + TESSARY_VERSION);

    std::string description, out, mapPath;
    auto* generate = app.add_subcommand("generate", "write the map file of a map description");
    generate->add_option("description", description, "map description (JSON)")->required();
    generate->add_option("out", out, "map file to write")->required();
    auto* check = app.add_subcommand("check", "read a map file as the client does and summarise it");
    check->add_option("map", mapPath, "map file")->required();
    CellMappingOptions mapping;
    // The default has to be set before parsing, which overwrites it only when --data-dir is given.
    mapping.dataDir = ".";
    auto* cellMapping = app.add_subcommand(
        "cell-mapping", "save the background tile (or point) under every cell of block [0, 0]");
    cellMapping->add_option("map", mapping.mapPath, "map file")->required();
    cellMapping->add_option("layout", mapping.layoutPath, "cameras and background tiles (JSON)")->required();
    cellMapping->add_option("out", mapping.outName, "file name under the data folder (.json added when it has none)")
        ->required();
    cellMapping->add_option("--data-dir", mapping.dataDir, "the writable data folder (default: the current folder)");
    cellMapping->add_flag("--points", mapping.points, "write the background points (SLGCellToBgData) instead of tiles");
    // The macro returns from main by itself on a bad command line, and also after --help or
    // --tool-version.
    CLI11_PARSE(app, argc, argv);

    if (*cellMapping) return RunCellMapping(mapping);

    if (*generate) {
        std::string text, error;
        if (!ReadFile(description, text)) return Fail("cannot read " + description);
        SLGMapData map;
        if (!BuildMapFromDescription(text, map, error)) return Fail(description + ": " + error);
        const std::string file = WriteSLGMapData(map);
        HexData data;
        // The text is read back before the output file is opened, so a map that fails this check
        // leaves an existing file at `out` as it was.
        if (!SLGTools::FileUtils::ConvertJsonToHexData(file, data, error)) return Fail("the generated map does not read back: " + error);
        std::error_code ec;
        // A bare file name has an empty parent and needs no folder. `ec` keeps create_directories
        // from throwing; if the folder could not be made, opening the file below fails and reports
        // it.
        if (const auto parent = std::filesystem::path(out).parent_path(); !parent.empty()) {
            std::filesystem::create_directories(parent, ec);
        }
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        // The explicit flush pushes buffered bytes out while the result can still be checked; an
        // error in the destructor, on a full disk for instance, would go unnoticed.
        if (!o || !o.write(file.data(), static_cast<std::streamsize>(file.size())) || !o.flush()) return Fail("cannot write " + out);
        std::cout << out << ": ";
        Summarise(map, std::cout);
        return 0;
    }
    std::string text, error;
    if (!ReadFile(mapPath, text)) return Fail("cannot read " + mapPath);
    SLGMapData map;
    HexData data;
    // Two stages, parsing and then conversion. The second runs only if the first worked, so
    // `error` comes from the stage that failed.
    if (!ParseSLGMapData(text, map, error) || !SLGTools::FileUtils::ConvertMapDataToHexData(map, data, error)) {
        return Fail(mapPath + ": " + error);
    }
    std::cout << mapPath << ": ";
    Summarise(map, std::cout);
    return 0;
}
