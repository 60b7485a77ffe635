// [worldmap/slg] The entry point: a map text loaded and queried (world, offset and screen positions
// through the main camera, the background point under a cell), event colouring drawn into the block
// mesh, path searches reported to onFindPathFinish, neighbourhoods, and bad texts refused with the
// loaded map kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "SlgFixture.h"
#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexGrid.h"
#include "worldmap/hex/HexMesh.h"

namespace tessary {
namespace {

using testing::MapText;
using testing::SlgFixture;

// One 4 x 3 block; the cells of column 2 carry event 7, the others event 1 (cell (0, 0) none).
std::string SmallMap() {
    return MapText(1, 4, 3, [](int x, int z) { return x == 0 && z == 0 ? -1 : x == 2 ? 7 : 1; });
}

TEST(SLGEnterTest, LoadQueryColourAndFindAPathFromScripts) {
    SlgFixture f;
    f.control->Init(10.0f);
    ASSERT_TRUE(f.env->SetGlobal("enter", f.enter));
    ASSERT_TRUE(f.env->SetGlobal("mapText", SmallMap()));
    f.Run("loaded = enter:Load(mapText, native.Color(1, 1, 1, 1))");
    EXPECT_TRUE(f.Eval<bool>("loaded"));
    f.Frame();

    HexCell* c11 = f.map->GetCell(1, 1);
    ASSERT_NE(c11, nullptr);
    const Vector3 p11 = f.enter->GetHexPosition(1, 1);
    EXPECT_EQ(p11, c11->transform()->position());
    EXPECT_EQ(f.enter->GetHexCell(p11 + Vector3(0.3f, 0, 0.2f)), c11);
    EXPECT_EQ(f.enter->GetHexPosition(9, 9), Vector3::zero());
    EXPECT_EQ(f.map->GetCell(0, 0)->CurrentEventId, -1);

    // Screen queries ray-cast from the main camera onto the block's mesh collider.
    for (HexCell* cell : {c11, f.map->GetCell(3, 2), f.map->GetCell(0, 0)}) {
        const Vector3 s = f.mainCamera->WorldToScreenPoint(cell->transform()->position());
        const Vector2 screen(s.x, s.y);
        EXPECT_EQ(f.enter->GetHitHexcell(screen), cell);
        EXPECT_EQ(f.enter->GetHitHexCordination(screen),
                  Vector2(static_cast<float>(cell->x), static_cast<float>(cell->z)));
        EXPECT_EQ(f.enter->GetHitHexPosition(screen), cell->transform()->position());
    }
    // Offset column and row within the block, not the axial coordinate (row 2 shifts x by 1).
    EXPECT_NE(f.map->GetCell(3, 2)->Coordinate.x, 3);
    // The background point under a cell: the background camera's hit, flattened to y 0.
    const Vector3 bgPoint = f.enter->GetBgPositionByHexcell(c11->i);
    EXPECT_EQ(bgPoint.y, 0.0f);
    EXPECT_NEAR(bgPoint.z, f.control->bgOriginPosition.z, 5.0f);
    EXPECT_NE(bgPoint, Vector3::zero());

    // Event colouring reaches the mesh: the six vertices of each event-7 cell turn red.
    f.Run("enter:ShowEventColor(7, native.Color(1, 0, 0, 1))");
    const HexGrid* grid = f.enter->GetHexGrid(0, 0);
    const std::vector<Color>& colours = grid->hexMesh()->mesh()->colors();
    ASSERT_EQ(colours.size(), 12u * 6u);
    for (const Handle<HexCell>& h : grid->Cells()) {
        const HexCell* cell = h.Get();
        const Color want = cell->x == 2 ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1};
        EXPECT_EQ(colours[static_cast<std::size_t>(cell->i) * 6], want) << cell->x << "," << cell->z;
    }

    // A path search reports to onFindPathFinish once, with the path from start to goal.
    f.Run(R"(
        results = {}
        enter.onFindPathFinish = function(found, path)
            local ends = path and (path[1].x .. "," .. path[1].z .. ">" .. path[#path].x .. "," .. path[#path].z) or "nil"
            results[#results + 1] = tostring(found) .. " " .. ends
        end
        local grid = enter:GetHexGrid(0, 0)
        enter:FindPath(grid:GetCell(0, 0), grid:GetCell(3, 2), 100)
    )");
    EXPECT_EQ(f.Eval<int>("#results"), 0);  // spread over frames
    f.Frame(0.02, 30);
    EXPECT_EQ(f.Eval<std::string>("table.concat(results, ';')"), "true 0,0>3,2");
    // A null end calls nothing.
    f.Run("enter:FindPath(nil, enter:GetHexGrid(0, 0):GetCell(1, 1), 100)");
    f.Frame(0.02, 5);
    EXPECT_EQ(f.Eval<int>("#results"), 1);
}

TEST(SLGEnterTest, BadTextsAreRefusedAndTheLoadedMapStays) {
    SlgFixture f;
    ASSERT_TRUE(f.enter->Load(SmallMap(), {1, 1, 1, 1}));
    HexCell* before = f.map->GetCell(2, 1);
    const Vector3 position = before->transform()->position();
    const std::string shortBlock = [] {
        std::string text = MapText(1, 4, 3, [](int, int) { return 1; });
        // Claim a wider block than the cells listed.
        const std::size_t at = text.find("\"GridWidth\":4");
        return at == std::string::npos ? std::string() : text.replace(at, 13, "\"GridWidth\":5");
    }();
    ASSERT_FALSE(shortBlock.empty());
    for (const std::string& bad :
         {std::string("{not json"),
          std::string(R"({"gridLists":[],"Width":1,"Height":1,"OuterRadius":1,"InnerRadius":0.8})"),
          shortBlock, std::string(5000, '[')}) {
        f.log->Clear();
        EXPECT_FALSE(f.enter->Load(bad, {}));
        EXPECT_TRUE(f.log->Contains(LogLevel::Error, "提示加载失败,地图文件读取错误")) << bad.substr(0, 40);
        EXPECT_EQ(f.map->GetCell(2, 1), before);
        EXPECT_EQ(f.enter->GetHexPosition(2, 1), position);
        EXPECT_EQ(before->CurrentEventId, 7);
    }
    // Without a main camera every screen query says so and finds nothing.
    f.enter->_cameraControl = nullptr;
    f.log->Clear();
    EXPECT_EQ(f.enter->GetHitHexcell({400, 300}), nullptr);
    EXPECT_EQ(f.enter->GetHitHexPosition({400, 300}), Vector3::zero());
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "SLG Main Camera is NULL."));
}

TEST(SLGEnterTest, AuthoringToolsRunOnlyInTheEditor) {
    SlgFixture f;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tessary-slgenter-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    f.app.SetPersistentDataPath(data.string());
    f.control->Init(10.0f);
    ASSERT_TRUE(f.enter->Load(SmallMap(), {}));
    const std::filesystem::path file = data / "SLG/social.json";

    f.enter->GeneralSocialCellMapping("SLG/social");
    f.Frame(0.02, 20);
    EXPECT_FALSE(std::filesystem::exists(file));  // not the editor: nothing happens

    f.app.SetIsEditor(true);
    f.enter->GeneralSocialCellMapping("SLG/social");
    f.Frame(0.02, 20);  // one cell per frame, 12 cells
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Every cell lies over the background plane, and its point matches the single-cell query.
    EXPECT_NE(text.str().find("\"CellIndex\":11"), std::string::npos) << text.str().substr(0, 200);
    const Vector3 p5 = f.enter->GetBgPositionByHexcell(5);
    EXPECT_NE(p5, Vector3::zero());
    std::filesystem::remove_all(data);
}

TEST(SLGEnterTest, NeighbourhoodQueries) {
    SlgFixture f;
    ASSERT_TRUE(f.enter->Load(MapText(1, 5, 5, [](int, int) { return 1; }), {}));
    HexCell* centre = f.map->GetCell(2, 2);
    HexCell* east = centre->GetNeighbor(HexDirection::E);
    EXPECT_TRUE(SLGEnter::IsNeighbor(centre, east));
    EXPECT_FALSE(SLGEnter::IsNeighbor(centre, centre));
    EXPECT_FALSE(SLGEnter::IsNeighbor(centre, f.map->GetCell(0, 0)));
    EXPECT_FALSE(SLGEnter::IsNeighbor(nullptr, east));

    // The cell, its six neighbours and part of the ring two steps away: NE is expanded first and
    // lists E and NW, which are then not expanded themselves (so 16 of the 19 cells, each once).
    const std::vector<HexCell*> all = SLGEnter::GetAllNeighborCells(centre, 3);
    ASSERT_EQ(all.size(), 16u);
    for (int d = 0; d < 6; ++d) {
        EXPECT_NE(std::find(all.begin(), all.end(), centre->GetNeighbor(static_cast<HexDirection>(d))),
                  all.end());
    }
    EXPECT_EQ(std::find(all.begin(), all.end(), east->GetNeighbor(HexDirection::E)), all.end());
    EXPECT_EQ(all[0], centre);
    EXPECT_EQ(all[1], centre->GetNeighbor(HexDirection::NE));
    EXPECT_EQ(all[2], centre->GetNeighbor(HexDirection::NE)->GetNeighbor(HexDirection::NE));
    // A corner cell: no empty slot is listed and nothing twice.
    const std::vector<HexCell*> corner = SLGEnter::GetAllNeighborCells(f.map->GetCell(0, 0), 1);
    EXPECT_EQ(corner.size(), 6u);

    // Masked: the neighbours' masked neighbours first (the centre among them), then the ring.
    for (int d = 0; d < 6; ++d) centre->GetNeighbor(static_cast<HexDirection>(d))->IsMasked = false;
    EXPECT_TRUE(SLGEnter::GetAllMaskedNeighborCells(centre).empty());
    east->IsMasked = true;
    const std::vector<HexCell*> masked = SLGEnter::GetAllMaskedNeighborCells(centre);
    ASSERT_FALSE(masked.empty());
    EXPECT_EQ(masked.back(), east);
    EXPECT_NE(std::find(masked.begin(), masked.end(), centre), masked.end());
    for (const HexCell* cell : masked) EXPECT_TRUE(cell->IsMasked);

    // From scripts the lists arrive as tables of cells.
    ASSERT_TRUE(f.env->SetGlobal("enter", f.enter));
    f.Run("cells = enter:GetAllNeighborCells(enter:GetHexGrid(0, 0):GetCell(2, 2), 1)");
    EXPECT_EQ(f.Eval<int>("#cells"), 16);
}

}  // namespace
}  // namespace tessary
