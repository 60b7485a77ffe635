// [worldmap/hex] The cell mapping tools over real cameras and ray casts: the tile and the point under
// every cell of block [0, 0], tile names that are not four integers left out, the frame-spread forms
// writing their files under the data folder, the authoring file formats and the background tile.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "ui/UiScreenFixture.h"
#include "worldmap/hex/BgMapCellItem.h"
#include "worldmap/hex/HexCellMapping.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMapFileLoad.h"

namespace tessary {
namespace {

// A 2 x 1 block map of 4 x 3 cells; both cameras look straight down, the background camera over a
// field of 2 x 2 tiles 1000 units to the right named "1+<7 + column>+<column>+<row>".
struct MappingWorld : testing::HeadlessScreen {
    HexMap* map = nullptr;
    Camera* main = nullptr;
    Camera* bg = nullptr;
    // The process id keeps test processes that run at the same time in separate folders. Every
    // MappingWorld in one process shares the path, so two must not be alive together: each
    // constructor and destructor deletes the whole folder.
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("tessary-cellmap-" + std::to_string(::getpid()));

    // Both cameras get the same tilt, size and height, so a screen point of one lies at the same
    // offset under the other. A ground point seen by the main camera therefore maps to one moved
    // by the difference of the camera positions, 1000 on x.
    Camera* MakeCamera(const Vector3& position) {
        SceneObject* o = world.CreateObject("Camera");
        o->transform()->SetPosition(position);
        o->transform()->SetEulerAngles({90, 0, 0});
        Camera* c = o->AddComponent<Camera>();
        c->SetOrthographic(true);
        c->SetOrthographicSize(10);
        return c;
    }

    MappingWorld() : HeadlessScreen(0.02, 800, 800) {
        // Clears what an aborted run with the same process id may have left, since a stale file
        // would satisfy the exists checks below.
        std::filesystem::remove_all(data);
        app.SetPersistentDataPath(data.string());
        map = world.CreateObject("Map")->AddComponent<HexMap>();
        // The grid size has to agree with GridWidth and GridHeight in the text below: 4 x 3 gives
        // the 12 cells per block that the tests count on.
        map->SetGridMaxWidthAdnHeight(4, 3);
        const std::string text = R"({"gridLists":[)"
                                 R"({"cellGrids":[{"CellItems":[CELLS],"GridWidth":4,"GridHeight":3}]},)"
                                 R"({"cellGrids":[{"CellItems":[CELLS],"GridWidth":4,"GridHeight":3}]}],)"
                                 R"("Width":8,"Height":3,"OuterRadius":1,"InnerRadius":0.8660254})";
        std::string cells;
        // Rows run in the outer loop, so a cell's place in the list is z * 4 + x; entry 5 is x 1,
        // z 1.
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 4; ++x)
                cells += std::string(cells.empty() ? "" : ",") + "{\"Coordinate\":{\"x\":" + std::to_string(x) +
                         ",\"z\":" + std::to_string(z) + "},\"EventLayers\":[]}";
        std::string full = text;
        // Each pass searches from the start again. This ends after two replacements because the
        // inserted cell text does not itself contain the placeholder.
        for (auto at = full.find("CELLS"); at != std::string::npos; at = full.find("CELLS")) full.replace(at, 5, cells);
        std::string error;
        EXPECT_TRUE(LoadHexMapText(*map, full, Color{}, error)) << error;
        main = MakeCamera({4, 50, 2});
        bg = MakeCamera({1004, 50, 2});
        for (int col = 0; col < 5; ++col) {
            for (int row = 0; row < 3; ++row) {
                // The parts are BgIndex, MatId, X and Z. Column 2, row 1 gives "1+9+2+1", centred
                // on x 1005, z 3 and covering x 1004 to 1006 and z 2 to 4. Column 4 has colliders
                // too, but its name does not parse as a tile.
                const std::string name = col == 4 ? "decor" : "1+" + std::to_string(7 + col) + "+" + std::to_string(col) + "+" + std::to_string(row);
                SceneObject* tile = world.CreateObject(name);
                tile->transform()->SetPosition({1000.0f + 2 * col + 1, -1, 2.0f * row + 1});
                tile->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 2});
            }
        }
    }
    ~MappingWorld() { std::filesystem::remove_all(data); }
    void Frames(int n) { Frame(frameStep, n); }
};

TEST(HexCellMappingTest, FindsTheTileAndPointUnderEveryCellOfTheFirstBlock) {
    MappingWorld w;
    HexGrid* grid = w.map->GetHexGrid(0, 0);
    // The counts and the first position are only carried into the result. Asking for 40 x 30 still
    // yields the 12 cells of the block.
    const BgMapConfig config = HexCellMapping::BuildCellMapping(*grid, *w.main, *w.bg, 40, 30, Vector3{1, 2, 3});
    EXPECT_EQ(config.CountX, 40);
    EXPECT_EQ(config.FirstCellPosition, (Vector3{1, 2, 3}));
    // Fatal on a mismatch, because the loop below indexes all 12 entries; entry k must belong to
    // cell k.
    ASSERT_EQ(config.BgMapConfigItems.size(), 12u);  // cells of block [0, 0] only
    const SLGCellToBgData points = HexCellMapping::BuildSocialCellMapping(*grid, *w.main, *w.bg);
    ASSERT_EQ(points.SLGCellToBgDataItems.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k) {
        const HexCell* cell = grid->GetCell(static_cast<int>(k));
        const Vector3 p = cell->transform()->position();
        const BgMapConfigItem& item = config.BgMapConfigItems[k];
        EXPECT_EQ(item.CellIndex, cell->i);
        EXPECT_EQ(item.BgIndex, 1);
        // Tiles are 2 units wide, so halving and flooring the cell's own position predicts the
        // tile. A cell at x 5.2, z 3 gives X 2 and Z 1, and with them MatId 9.
        EXPECT_EQ(item.X, static_cast<int>(std::floor(p.x / 2)));
        EXPECT_EQ(item.Z, static_cast<int>(std::floor(p.z / 2)));
        EXPECT_EQ(item.MatId, 7 + item.X);
        const SLGCellToBgDataItem& point = points.SLGCellToBgDataItems[k];
        EXPECT_EQ(point.CellIndex, cell->i);
        EXPECT_NEAR(point.BgCellPosition.x, 1000 + p.x, 1e-3);
        EXPECT_NEAR(point.BgCellPosition.z, p.z, 1e-3);
        // The tiles' upper faces are at y -0.75 (centre -1 plus half of 0.5), so the stored point
        // does not take its height from the collider.
        EXPECT_EQ(point.BgCellPosition.y, 0.0f);
    }
    // Tiles named otherwise are left out; a cell over nothing gives no entry.
    w.world.Find("1+7+0+0")->SetName("1+7+0");
    w.world.Find("1+8+1+0")->SetName("1+8+1+0+2");
    w.world.Find("1+9+2+0")->SetName("1+9+x+0");
    const BgMapConfig partial = HexCellMapping::BuildCellMapping(*grid, *w.main, *w.bg, 1, 1, {});
    std::size_t overRenamed = 0;
    // Counts the cells over the renamed tiles from the complete mapping made earlier. The check
    // for more than zero keeps the size comparison from passing without any cell having been
    // affected.
    for (const BgMapConfigItem& item : config.BgMapConfigItems) overRenamed += item.Z == 0 && item.X <= 2 ? 1 : 0;
    EXPECT_GT(overRenamed, 0u);
    EXPECT_EQ(partial.BgMapConfigItems.size(), 12u - overRenamed);
    for (const BgMapConfigItem& item : partial.BgMapConfigItems) EXPECT_FALSE(item.Z == 0 && item.X <= 2);
    // The tiles end at z 6, far outside the view here. Both builders then return an empty list.
    w.bg->transform()->SetPosition({1004, 50, 500});  // over no tile
    EXPECT_TRUE(HexCellMapping::BuildCellMapping(*grid, *w.main, *w.bg, 1, 1, {}).BgMapConfigItems.empty());
    EXPECT_TRUE(HexCellMapping::BuildSocialCellMapping(*grid, *w.main, *w.bg).SLGCellToBgDataItems.empty());
}

TEST(HexCellMappingTest, FrameSpreadToolsSaveTheirFilesUnderTheDataFolder) {
    MappingWorld w;
    // Both tools are started before any frame runs and advance side by side. This path has no
    // extension and the next one has, yet each ends up as a single ".json" file.
    ASSERT_TRUE(HexCellMapping::GeneralCellMapping(*w.map, w.main, w.bg, "SLG/cell_mapping", 4, 2, {0.5f, 0, 0.5f}));
    ASSERT_TRUE(HexCellMapping::GeneralSocialCellMapping(*w.map, w.main, w.bg, "SLG/cell_to_bg.json"));
    w.Frames(5);
    // Five frames cannot cover 12 cells, and nothing partial is written: the file appears once the
    // last cell is done. The 12 further frames make 17, which leaves some to spare.
    EXPECT_FALSE(std::filesystem::exists(w.data / "SLG" / "cell_mapping.json"));  // one cell per frame
    w.Frames(12);
    std::ifstream in(w.data / "SLG" / "cell_mapping.json");
    const nlohmann::json config = nlohmann::json::parse(in);
    EXPECT_EQ(config["CountX"], 4);
    // 0.5 is exact in both float and double, so plain equality holds after the trip through JSON.
    EXPECT_EQ(config["FirstCellPosition"]["x"], 0.5);
    ASSERT_EQ(config["BgMapConfigItems"].size(), 12u);
    // Comparing the whole object pins the key names as well as the values, so an added or renamed
    // key fails here.
    EXPECT_EQ(config["BgMapConfigItems"][0], (nlohmann::json{{"X", 0}, {"Z", 0}, {"BgIndex", 1}, {"CellIndex", 0}, {"MatId", 7}}));
    std::ifstream in2(w.data / "SLG" / "cell_to_bg.json");
    const nlohmann::json points = nlohmann::json::parse(in2);
    ASSERT_EQ(points["SLGCellToBgDataItems"].size(), 12u);
    EXPECT_EQ(points["SLGCellToBgDataItems"][5]["CellIndex"], 5);
    EXPECT_TRUE(w.log->Contains(LogLevel::Info, "finish general"));
    EXPECT_TRUE(w.log->Contains(LogLevel::Info, "1+7+0+0"));

    EXPECT_FALSE(HexCellMapping::GeneralSocialCellMapping(*w.map, nullptr, w.bg, "x"));
    // The path leads out of the data folder, yet the call returns true, so its result alone does
    // not tell whether a file will be written. The 14 frames cover the 12 cells before the missing
    // file and the logged error are checked.
    EXPECT_TRUE(HexCellMapping::GeneralCellMapping(*w.map, w.main, w.bg, "../outside", 1, 1, {}));
    w.Frames(14);
    EXPECT_FALSE(std::filesystem::exists(w.data.parent_path() / "outside.json"));
    EXPECT_TRUE(w.log->Contains(LogLevel::Error, "inside the writable data folder"));
}

TEST(HexCellMappingTest, TileNamesTilesAndScripts) {
    BgMapConfigItem item;
    // The name's order differs from the struct's: "0+3+12+7" is BgIndex 0, MatId 3, X 12, Z 7,
    // while the initialiser lists X, Z, BgIndex, CellIndex, MatId. CellIndex is not part of the
    // name.
    EXPECT_TRUE(ParseBgTileName("0+3+12+7", item));
    EXPECT_EQ(item, (BgMapConfigItem{12, 7, 0, 0, 3}));
    EXPECT_TRUE(ParseBgTileName("-1+0+2147483647+-5", item));
    // A part may carry a minus but must be a complete int: empty parts, trailing letters and
    // 2147483648, one above the int maximum, are refused. A leading plus counts as a separator and
    // leaves the first part empty.
    for (const char* bad : {"", "1+2+3", "1+2+3+4+5", "1++3+4", "1+2+3+", "a+2+3+4", "1+2+3+4x", "1+2+3+2147483648", "+1+2+3+4"}) {
        EXPECT_FALSE(ParseBgTileName(bad, item)) << bad;
    }
    MappingWorld w;
    SceneObject* tile = w.world.CreateObject("Tile");
    tile->AddComponent<MeshRenderer>();
    BgMapCellItem* bg = tile->AddComponent<BgMapCellItem>();
    bg->Init(3, 4, 5);
    EXPECT_EQ(bg->X, 3);
    auto mat = std::make_shared<Material>("Hidden/Internal-Colored");
    bg->SetMat(9, mat);
    EXPECT_EQ(bg->TextureId, 9);
    // Shared pointers compare by address, so the renderer must hold this very material and not a
    // copy.
    EXPECT_EQ(bg->renderer()->sharedMaterialPtr(), mat);

    // Declared after the world, so the script environment, whose globals refer to the map and
    // cameras, is destroyed first.
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("map", w.map));
    ASSERT_TRUE(env.SetGlobal("main", w.main));
    ASSERT_TRUE(env.SetGlobal("bg", w.bg));
    const LuaResult r = env.DoString(R"(
        assert(native.HexCellMapping.GeneralSocialCellMapping(map, main, bg, "from_script"))
        local item = native.BgMapConfigItem()
        item.MatId = 4
        local config = native.BgMapConfig()
        config.BgMapConfigItems = { item }
        assert(config.BgMapConfigItems[1].MatId == 4)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // The script only starts the tool; the file needs one frame for each of the 12 cells.
    w.Frames(14);
    EXPECT_TRUE(std::filesystem::exists(w.data / "from_script.json"));
}

}  // namespace
}  // namespace tessary
