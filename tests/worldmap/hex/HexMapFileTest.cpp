// [worldmap/hex] Map files: reading into HexData and loading a HexMap (query, event colouring), refusing
// malformed files with the loaded map kept, the writer round trip, scripts, and SaveFile's confinement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMapWorld.h"
#include "worldmap/hex/HexMapFileLoad.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {
namespace {

using SLGTools::FileUtils;

// A block of width x height cells, each carrying `layer` (none when negative).
SLGGridItem Block(int width, int height, int layer) {
    // Cells are pushed with x running fastest, so cell (x, z) sits at index z * width + x, and its
    // coordinates count from the block's own corner. The tests below pick cells by that index.
    SLGGridItem block;
    block.GridWidth = width;
    block.GridHeight = height;
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            block.CellItems.push_back({{x, z}, layer < 0 ? std::vector<int>{} : std::vector<int>{layer}});
        }
    }
    return block;
}

// columns x rows blocks of 4 x 4 cells; block (w, h) carries layer 10 * w + h.
SLGMapData Map(int columns, int rows) {
    // Width and Height count cells, not blocks: Map(2, 3) is 8 x 12, and its block (1, 2) carries
    // layer 12. Layer ids stay distinct while there are at most 10 rows. The refusal test searches
    // the written text for these very radii and sizes, so changing them here breaks its
    // replacements.
    SLGMapData map;
    map.Width = 4 * columns;
    map.Height = 4 * rows;
    map.OuterRadius = 1.0f;
    map.InnerRadius = 0.8660254f;
    for (int w = 0; w < columns; ++w) {
        map.gridLists.emplace_back();
        for (int h = 0; h < rows; ++h) map.gridLists.back().cellGrids.push_back(Block(4, 4, 10 * w + h));
    }
    return map;
}

// The metrics come from the files the tests load.
struct MapWorld : testing::HexMapWorld {
    MapWorld() : HexMapWorld(/*unitCells=*/false) {}
};

TEST(HexMapFileTest, TwoByTwoBlockLoadsLinkedCellsInFileOrder) {
    SLGMapData map = Map(1, 1);
    // Only the block is swapped, so the file still gives Width and Height as 4 around a single 2 x
    // 2 block, and it is expected to load.
    map.gridLists[0].cellGrids[0] = Block(2, 2, -1);
    map.gridLists[0].cellGrids[0].CellItems[1].EventLayers = {7, 8};
    HexData data;
    std::string error;
    ASSERT_TRUE(FileUtils::ConvertJsonToHexData(WriteSLGMapData(map), data, error)) << error;
    ASSERT_EQ(data.HexGridItems.size(), 1u);
    const HexGridItem& item = data.HexGridItems[0][0];
    EXPECT_EQ(item.CellWidth, 2);
    // Index 3 is 1 * 2 + 1, the cell at (1, 1); the reader turns the file's offset pair into a
    // HexCoordinate.
    EXPECT_EQ(item.HexCellItems[3].Coordinate, HexCoordinate::FromOffsetCoordinate(1, 1));
    EXPECT_EQ(item.HexCellItems[1].LayersData, (std::vector<int>{7, 8}));

    MapWorld w;
    ASSERT_TRUE(LoadHexMapText(*w.map, WriteSLGMapData(map), Color{}, error)) << error;
    EXPECT_EQ(HexMetrics::OuterRadius, 1.0f);
    EXPECT_EQ(HexMetrics::Corners[0].z, 1.0f);  // corners refreshed from the file's radii
    HexCell* c3 = w.map->GetCell(3);
    ASSERT_NE(c3, nullptr);
    // Cell 3 is at (1, 1). Odd rows are shifted half a cell to the right, so the cell straight
    // below it in the file, (1, 0) at index 1, is its south-west neighbour.
    EXPECT_EQ(c3->GetNeighbor(HexDirection::SW), w.map->GetCell(1));
    EXPECT_EQ(c3->GetNeighbor(HexDirection::W), w.map->GetCell(2));
    // A cell without layers reports -1; one with several takes the first listed, here 7 out of {7,
    // 8}.
    EXPECT_EQ(w.map->GetCell(0)->CurrentEventId, -1);
    EXPECT_EQ(w.map->GetCell(1)->CurrentEventId, 7);
}

TEST(HexMapFileTest, LoadedBlocksAnswerQueriesAndColourByEvent) {
    MapWorld w;
    std::string error;
    ASSERT_TRUE(LoadHexMapText(*w.map, WriteSLGMapData(Map(2, 2)), Color{0, 0, 1, 1}, error)) << error;
    EXPECT_EQ(HexMetrics::Width, 8);
    for (int bw = 0; bw < 2; ++bw) {
        for (int bh = 0; bh < 2; ++bh) {
            HexGrid* grid = w.map->GetHexGrid(bw, bh);
            ASSERT_NE(grid, nullptr);
            // The cell's own world position is fed back into the map query, which must return the
            // very same cell and also hand out its block. Doing this in all four blocks shows that
            // a position is matched to the right block before the cell is looked up.
            HexCell* cell = grid->GetCell(2, 3);
            HexGrid* found = nullptr;
            EXPECT_EQ(w.map->GetCell(cell->transform()->position(), found), cell);
            EXPECT_EQ(found, grid);
            EXPECT_EQ(cell->CurrentEventId, 10 * bw + bh);
        }
    }
    const Color red{1, 0, 0, 1};
    w.map->ShowEventColor(11, red);
    // Only block (1, 1) carries layer 11, so all 16 of its cells turn red, while block (1, 0) with
    // layer 10 keeps the blue given at load.
    EXPECT_EQ(w.map->GetHexGrid(1, 1)->GetCellsByEventId(11).size(), 16u);
    EXPECT_EQ(w.map->GetHexGrid(1, 1)->GetCell(5)->Color_, red);
    EXPECT_EQ(w.map->GetHexGrid(1, 0)->GetCell(5)->Color_, (Color{0, 0, 1, 1}));
    EXPECT_EQ(w.log->Count(LogLevel::Error), 0u) << w.log->Text();
}

TEST(HexMapFileTest, MalformedFilesAreRefusedAndTheLoadedMapKept) {
    const std::string good = WriteSLGMapData(Map(1, 1));
    // Edits the first match only, so a case differs from the good file in one place. The quotes in
    // the patterns matter: "Width" with its opening quote does not match inside "GridWidth". A
    // pattern that is not found is reported here by name before replace throws.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Three maps that the writer accepts but the reader must refuse: the second column one block
    // short, a block with 15 cells for 4 x 4, and a second column longer than the first. Columns
    // are measured against the first one.
    SLGMapData ragged = Map(2, 2);
    ragged.gridLists[1].cellGrids.pop_back();
    SLGMapData shortBlock = Map(1, 1);
    shortBlock.gridLists[0].cellGrids[0].CellItems.pop_back();
    SLGMapData longerColumn = Map(2, 1);
    longerColumn.gridLists[1].cellGrids.push_back(Block(4, 4, 1));
    // Some values sit just past a limit. 4294967296 is 2^32 and would wrap to 0 in a 32-bit int.
    // 1e999 overflows a double, so the JSON parser itself refuses it, while 1e300 is a valid
    // double but not a finite float and is caught by the radius check. The "deep" case nests
    // inside a key the reader does not use, so the nesting limit covers ignored content too.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "invalid JSON"},
        {"{\"gridLists\": [", "invalid JSON"},
        {"[]", "expected an object"},
        {std::string(40, '[') + std::string(40, ']'), "nest"},
        {replaced("{\"gridLists\":[", "{\"gridLists\":[{\"deep\":" + std::string(30, '[') + std::string(30, ']') + "},"),
         "nest"},
        {"{\"gridLists\":[],\"Width\":0,\"Height\":0,\"OuterRadius\":1,\"InnerRadius\":1}", "no block column"},
        {"{\"gridLists\":[{\"cellGrids\":[]}],\"Width\":0,\"Height\":0,\"OuterRadius\":1,\"InnerRadius\":1}", "no block"},
        {replaced("\"gridLists\"", "\"GridLists\""), "missing \"gridLists\""},
        {replaced("{\"cellGrids\":[", "{\"cellGrids\":7,\"other\":["), "gridLists[0].cellGrids: expected an array"},
        {replaced("\"GridWidth\":4", "\"GridWidth\":\"4\""), "GridWidth: expected a non-negative integer"},
        {replaced("\"GridWidth\":4", "\"GridWidth\":-4"), "GridWidth: expected a non-negative"},
        {replaced("\"GridWidth\":4", "\"GridWidth\":4.5"), "GridWidth"},
        {replaced("\"GridHeight\":4", "\"GridHeight\":99999999999"), "GridHeight"},
        {replaced("\"GridWidth\":4", "\"GridWidth\":5"), "CellItems holds 16 cells, GridWidth x GridHeight is 20"},
        {WriteSLGMapData(shortBlock), "CellItems holds 15 cells"},
        {WriteSLGMapData(ragged), "gridLists[1].cellGrids holds 1 blocks, gridLists[0] holds 2"},
        {WriteSLGMapData(longerColumn), "gridLists[1].cellGrids holds 2 blocks"},
        {replaced("{\"x\":1,\"z\":0}", "{\"x\":1}"), "CellItems[1].Coordinate: missing \"z\""},
        {replaced("{\"x\":1,\"z\":0}", "{\"x\":1,\"z\":null}"), "CellItems[1].Coordinate: z: expected an integer"},
        {replaced("{\"x\":1,\"z\":0}", "{\"x\":2147483647,\"z\":0}"), "CellItems[1].Coordinate: x"},
        {replaced("{\"x\":1,\"z\":0},\"EventLayers\":[0]", "{\"x\":1,\"z\":0}"), "CellItems[1]: missing \"EventLayers\""},
        {replaced("\"EventLayers\":[0]", "\"EventLayers\":[10,\"a\"]"), "CellItems[0].EventLayers[1]: expected an integer"},
        {replaced("\"EventLayers\":[0]", "\"EventLayers\":[4294967296]"), "EventLayers[0]"},
        {replaced("\"EventLayers\":[0]", "\"EventLayers\":10"), "CellItems[0].EventLayers: expected an array"},
        {replaced("\"OuterRadius\":1", "\"OuterRadius\":1e999"), "invalid JSON"},
        {replaced("\"OuterRadius\":1", "\"OuterRadius\":1e300"), "OuterRadius: expected a finite number"},
        {replaced("\"OuterRadius\":1", "\"OuterRadius\":0"), "greater than 0"},
        {replaced("\"InnerRadius\":0.8660254", "\"InnerRadius\":-1"), "greater than 0"},
        {replaced(",\"Width\":4", ""), "missing \"Width\""},
        {replaced("\"Height\":4", "\"Height\":true"), "Height"},
    };
    MapWorld w;
    std::string error;
    // This map must survive every refused load below. It is 8 cells wide, unlike the 4 of the
    // edited files, so a leaked Width would show.
    ASSERT_TRUE(LoadHexMapText(*w.map, WriteSLGMapData(Map(2, 1)), Color{}, error)) << error;
    HexCell* kept = w.map->GetHexGrid(1, 0)->GetCell(7);
    for (const auto& c : cases) {
        HexData data;
        // A marker that no case contains; the reader must fill its output only after the whole
        // text has passed.
        data.Width = 99;
        EXPECT_FALSE(FileUtils::ConvertJsonToHexData(c.text, data, error)) << c.text.substr(0, 200);
        EXPECT_NE(error.find(c.reason), std::string::npos) << "error: " << error << "\nexpected: " << c.reason;
        EXPECT_EQ(data.Width, 99);  // untouched
        EXPECT_FALSE(LoadHexMapText(*w.map, c.text, Color{1, 1, 1, 1}, error));
        // The same pointer, not just an equal cell: a refused load must not rebuild the blocks.
        // HexMetrics is shared static state, so it is checked as well.
        EXPECT_EQ(w.map->GetHexGrid(1, 0)->GetCell(7), kept);
        EXPECT_EQ(HexMetrics::Width, 8);
    }
    EXPECT_EQ(kept->CurrentEventId, 10);
    // Still the colour of the first load, not the white passed with each refused one.
    EXPECT_EQ(kept->Color_, Color{});
    // This entry point has no error argument, so failure shows as a null result and a logged
    // message.
    EXPECT_EQ(FileUtils::ConvertJsonToHexDataByJsonUtilities("{}"), nullptr);
    EXPECT_TRUE(w.log->Contains(LogLevel::Error, "map file: missing \"gridLists\""));
}

TEST(HexMapFileTest, WriterOutputReadsBackEqualWithUnknownKeysIgnored) {
    SLGMapData map = Map(2, 3);
    map.OuterRadius = 1.2345678f;
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int
    // literal. Together with the coordinates at both ends of the allowed range, this checks that
    // the limits themselves are accepted.
    map.gridLists[1].cellGrids[2].CellItems[5].EventLayers = {-2147483647 - 1, 2147483647, 0};
    map.gridLists[0].cellGrids[0].CellItems[0].Coordinate = {-kMaxMapCoordinate, kMaxMapCoordinate};
    SLGMapData back;
    std::string error;
    ASSERT_TRUE(ParseSLGMapData(WriteSLGMapData(map), back, error)) << error;
    EXPECT_EQ(back, map);
    std::string extra = WriteSLGMapData(map);
    // Position 1 is just after the opening brace, and the trailing comma joins the new key to the
    // rest. The result goes into the already filled back, so the parse must replace its contents
    // and not append to them.
    extra.insert(1, "\"comment\":{\"any\":[1,2]},");
    ASSERT_TRUE(ParseSLGMapData(extra, back, error)) << error;
    EXPECT_EQ(back, map);
}

TEST(HexMapFileTest, ScriptsConvertMapTextAndBuildRecords) {
    MapWorld w;
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("text", WriteSLGMapData(Map(2, 1))));
    // Lua counts from 1, so HexGridItems[2][1] is block (1, 0) with layer 10, and HexCellItems[6]
    // is index 5, the cell at (1, 1). Its x stays 1 because the offset conversion takes off z / 2,
    // which is 0 for z = 1. The last lines build a record from script and read its layer list
    // back.
    const LuaResult r = env.DoString(R"(
        local F = native.SLGTools.FileUtils
        local data = F.ConvertJsonToHexDataByJsonUtilities(text)
        assert(data ~= nil and data.OuterRadius == 1 and data.Width == 8)
        local cell = data.HexGridItems[2][1].HexCellItems[6]
        assert(cell.Coordinate.x == 1 - 0 and cell.Coordinate.z == 1 and cell.LayersData[1] == 10, cell.Coordinate.x)
        assert(F.ConvertJsonToHexDataByJsonUtilities("{") == nil)
        local item = native.SLGCellItem()
        item.Coordinate = native.SLGCoordinate()
        item.EventLayers = { 4 }
        assert(item.EventLayers[1] == 4)
    )");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(w.log->Contains(LogLevel::Error, "map file: line 1"));
}

TEST(HexMapFileTest, SaveFileStaysInsideTheWritableDataFolder) {
    ScopedLogCapture log;
    const auto root = std::filesystem::temp_directory_path() / ("tessary-savefile-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto data = root / "data";
    const auto outside = root / "outside";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(outside);
    // The link lies inside the data folder but leads out of it, so "link/escape" has no ".." to
    // spot and is caught only if the link is resolved.
    std::filesystem::create_directory_symlink(outside, data / "link");
    Application app;
    // SaveFile is given no folder; it depends on the current application's persistent data path,
    // which must therefore be set before the first call.
    Application::SetCurrent(&app);
    app.SetPersistentDataPath(data.string());

    // Three rules in one call: a backslash separates folders, the missing "maps" folder is
    // created, and a name without an extension gets ".json". The next save shows that an existing
    // extension is kept.
    ASSERT_TRUE(FileUtils::SaveFile("maps\\cell_mapping", "{\"a\":1}"));
    std::ifstream in(data / "maps" / "cell_mapping.json");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "{\"a\":1}");
    ASSERT_TRUE(FileUtils::SaveFile("notes.txt", "汉字"));
    EXPECT_TRUE(std::filesystem::exists(data / "notes.txt"));
    ASSERT_TRUE(FileUtils::SaveFile("notes.txt", "again"));  // replaces

    // Besides the ways out through "..", an absolute path and the link, names that denote no file
    // are refused: an empty one, one ending in a slash, and ".".
    for (const char* name : {"", "../escape", "maps/../../escape", "..\\escape", "/tmp/escape", "link/escape",
                             "maps/", "."}) {
        EXPECT_FALSE(FileUtils::SaveFile(name, "x")) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    // "../escape" would land here, with the ".json" that SaveFile adds to a bare name; a write
    // through the link would have landed in outside.
    EXPECT_FALSE(std::filesystem::exists(root / "escape.json"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "outside the writable data folder"));
    // The global pointer refers to a local object, so it is cleared before app goes out of scope.
    Application::SetCurrent(nullptr);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tessary
