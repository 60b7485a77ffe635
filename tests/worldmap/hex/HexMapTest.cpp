// [worldmap/hex] The block table: loading several blocks, pooled reloads, refusing a bad table with
// the loaded map kept, world-position lookups across blocks, and the once-per-block path callback.
#include <gtest/gtest.h>

#include <vector>

#include "modules/RegisterModules.h"
#include "platform/log/LogSinks.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMapWorld.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {
namespace {

// Builds small block tables in memory and checks what a HexMap makes of them. Block fills one
// block with a single layer id, and a table nests blocks as [block column][block within the
// column]. Each test loads its table into a fresh MapWorld, and CurrentEventId reads the layer
// back, which tells which block and which load a cell's data came from. Only the path test runs
// frames; the others query straight after loading.
HexGridItem Block(int width, int height, int layer) {
    HexGridItem item;
    item.CellWidth = width;
    item.CellHeight = height;
    for (int z = 0; z < height; ++z) {
        // Cells are listed row by row with x running fastest, so entry 5 of a block 4 wide is x 1,
        // z 1.
        for (int x = 0; x < width; ++x) item.HexCellItems.push_back({HexCoordinate::FromOffsetCoordinate(x, z), {layer}});
    }
    return item;
}

// The hex metrics are static and outlive a test, so unit cells are set each time to keep positions
// here independent of test order.
struct MapWorld : testing::HexMapWorld {
    MapWorld() : HexMapWorld(/*unitCells=*/true) {}
};

TEST(HexMapTest, LoadsBlocksAndFindsCellsUnderWorldPositions) {
    MapWorld w;
    // Two block columns of two blocks each; every block is 4 x 4 and carries its own layer id.
    ASSERT_TRUE(w.map->LoadFromFile({{Block(4, 4, 1), Block(4, 4, 2)}, {Block(4, 4, 3), Block(4, 4, 4)}}, {}));
    for (int bw = 0; bw < 2; ++bw) {
        for (int bh = 0; bh < 2; ++bh) {
            HexGrid* grid = w.map->GetHexGrid(bw, bh);
            ASSERT_NE(grid, nullptr);
            HexCell* cell = grid->GetCell(1, 2);
            // Reset for each block, so a grid left from the previous lookup cannot satisfy the
            // check below.
            HexGrid* found = nullptr;
            EXPECT_EQ(w.map->GetCell(cell->transform()->position(), found), cell);
            EXPECT_EQ(found, grid);
            // Layers were numbered down each column first: block (1, 0) expects 1 + 1 * 2 + 0 = 3.
            EXPECT_EQ(cell->CurrentEventId, 1 + bw * 2 + bh);
        }
    }
    EXPECT_EQ(w.map->GetCell(Vector3{-0.2f, 0, 0}), w.map->GetCell(0, 0));  // negative x: column 0
    EXPECT_EQ(w.map->GetCell(Vector3{100, 0, 0}), nullptr);
    EXPECT_TRUE(w.log->Contains(LogLevel::Error, "hit error. position:"));
    EXPECT_EQ(w.map->GetHexGrid(2, 0), nullptr);

    // Same shape again: every grid and cell object is reused.
    const std::size_t objects = w.world.objectCount();
    ASSERT_TRUE(w.map->LoadFromFile({{Block(4, 4, 5), Block(4, 4, 6)}, {Block(4, 4, 7), Block(4, 4, 8)}}, {}));
    EXPECT_EQ(w.world.objectCount(), objects);
    EXPECT_EQ(w.map->GetCell(0, 0)->CurrentEventId, 5);
    // Only block (1, 1) carries layer 8 after the reload; block (0, 1) carries 6 and must keep the
    // default colour.
    w.map->ShowEventColor(8, Color{1, 0, 0, 1});
    EXPECT_EQ(w.map->GetHexGrid(1, 1)->GetCell(3)->Color_, (Color{1, 0, 0, 1}));
    EXPECT_EQ(w.map->GetHexGrid(0, 1)->GetCell(3)->Color_, Color{});
}

TEST(HexMapTest, RayCastsOntoTheBlockMeshesPickCells) {
    MapWorld w;
    ASSERT_TRUE(w.map->LoadFromFile({{Block(4, 4, 1), Block(4, 4, 2)}, {Block(4, 4, 3), Block(4, 4, 4)}}, {}));
    w.map->Refresh();
    for (int bw = 0; bw < 2; ++bw) {
        HexCell* target = w.map->GetHexGrid(bw, 1)->GetCell(2, 3);
        // The offset is about 0.22 from the centre, well inside the inner radius of 0.866, so the
        // hit still belongs to the target cell.
        const Vector3 above = target->transform()->position() + Vector3{0.1f, 10, 0.2f};
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(above, Vector3{0, -1, 0}, hit)) << bw;
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        EXPECT_EQ(w.map->GetCell(hit.point), target) << bw;
    }
}

TEST(HexMapTest, BadTableIsRefusedAndTheLoadedMapKept) {
    MapWorld w;
    ASSERT_TRUE(w.map->LoadFromFile({{Block(3, 3, 1)}}, {}));
    HexCell* before = w.map->GetCell(2, 2);
    HexGridItem shortBlock = Block(3, 3, 9);
    shortBlock.HexCellItems.pop_back();
    // Width -2 times height 0 gives 0, which equals the empty cell list, so comparing counts alone
    // would let this block through.
    HexGridItem negative = Block(0, 0, 9);
    negative.CellWidth = -2;
    const std::vector<std::vector<std::vector<HexGridItem>>> bad = {
        {{Block(3, 3, 9)}, {shortBlock}},
        {{Block(3, 3, 9), Block(3, 3, 9)}, {Block(3, 3, 9)}},  // ragged columns
        {{negative}},
    };
    // Layer 9 marks the refused tables, two of which begin with a valid block; a partly applied
    // load would show up as 9 instead of 1.
    for (const auto& table : bad) {
        EXPECT_FALSE(w.map->LoadFromFile(table, {}));
        EXPECT_EQ(w.map->GetCell(2, 2), before);
        EXPECT_EQ(before->CurrentEventId, 1);
    }
    // One error per refused table, and none from the valid load before them.
    EXPECT_EQ(w.log->Count(LogLevel::Error), bad.size());
}

TEST(HexMapTest, PathSearchRunsInTheStartBlockAndReportsOncePerBlock) {
    MapWorld w;
    ASSERT_TRUE(w.map->LoadFromFile({{Block(4, 4, 1), Block(4, 4, 2)}, {Block(4, 4, 3), Block(4, 4, 4)}}, {}));
    HexGrid* start = w.map->GetHexGrid(1, 0);
    int calls = 0, found = 0;
    std::vector<HexCell*> path;
    w.map->FindPath(start->GetCell(0, 0), start->GetCell(3, 3), 100,
                    [&](bool ok, const std::vector<HexCell*>* p) {
                        ++calls;
                        if (ok) {
                            ++found;
                            path = *p;
                        }
                    });
    // The search is spread over frames, so the callback's captured locals must stay alive
    // throughout this loop.
    for (int k = 0; k < 40; ++k) w.Frame();
    // Four blocks give four calls; the three without the start cell report false.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(found, 1);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), start->GetCell(0, 0));
    EXPECT_EQ(path.back(), start->GetCell(3, 3));
    EXPECT_EQ(w.log->Count(LogLevel::Error), 0u) << w.log->Text();
}

}  // namespace
}  // namespace tessary
