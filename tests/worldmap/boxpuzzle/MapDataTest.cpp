// [worldmap/boxpuzzle] The board's placement rules, the player's cell, the pieces cell values show,
// and the cell under a point of the board.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "BoxPuzzleFixture.h"
#include "worldmap/boxpuzzle/MapData.h"
#include "worldmap/boxpuzzle/MapTools.h"

namespace tessary::LittleGame {
namespace {

// Checks the 11 x 9 board, held as 99 integers, and the two conversions around it: from a cell
// value to the piece it shows, and from a point to a cell index. Values are made of bits: ground
// 1, wall 2, goal 4, player 256, box 512, with a goal holding a box as 4 + 512 = 516. SetIndex and
// LoadData keep hasPlayer and playerIndex in step with the cells. Both fields are needed, because
// playerIndex is 0 without a player as well as with one on cell 0.
TEST(MapDataTest, PlacementRules) {
    struct Case {
        int before;
        AssetType piece;
        bool changed;
        int after;
    };
    // Placing a piece replaces the whole value instead of adding bits: a box on a goal (4) gives
    // 512, not 516, which takes GoalWithBox. The result is false when the cell already holds that
    // piece, and None is refused.
    const Case cases[] = {
        {0, AssetType::Ground, true, 1},
        {1, AssetType::Ground, false, 1},
        {4, AssetType::Ground, true, 1},
        {0, AssetType::Wall, true, 2},
        {2, AssetType::Wall, false, 2},
        {0, AssetType::Goal, true, 4},
        {4, AssetType::Goal, false, 4},
        {516, AssetType::Goal, true, 4},  // the box is taken off
        {4, AssetType::Box, true, 512},
        {512, AssetType::Box, false, 512},
        {516, AssetType::Box, true, 512},
        {0, AssetType::GoalWithBox, true, 516},
        {4, AssetType::GoalWithBox, true, 516},
        {512, AssetType::GoalWithBox, true, 516},
        {516, AssetType::GoalWithBox, false, 516},
        {2, AssetType::None, false, 2},
        {0, AssetType::Player, true, 256},
        {1, AssetType::Player, true, 256},
    };
    for (const Case& c : cases) {
        MapData map;
        std::vector<int> cells(MapData::CellCount, 0);
        cells[40] = c.before;
        std::string error;
        // The starting value goes in through LoadData, so it does not depend on the placement
        // rules being tested.
        ASSERT_TRUE(map.LoadData(cells, error)) << error;
        EXPECT_EQ(map.SetIndex(40, c.piece), c.changed) << c.before << " " << static_cast<int>(c.piece);
        EXPECT_EQ(map.At(40), c.after) << c.before << " " << static_cast<int>(c.piece);
    }
}

TEST(MapDataTest, OneEditorTrackedPlayerIncludingOnCellZero) {
    MapData map;
    EXPECT_FALSE(map.hasPlayer);
    EXPECT_TRUE(map.SetIndex(12, AssetType::Player));
    EXPECT_FALSE(map.SetIndex(12, AssetType::Player));  // the same cell again is refused
    EXPECT_TRUE(map.SetIndex(30, AssetType::Player));
    // The cell the player leaves becomes empty (0); a piece that was there before is not brought
    // back.
    EXPECT_EQ(map.At(12), 0);
    EXPECT_EQ(map.At(30), 256);
    EXPECT_EQ(map.playerIndex, 30);
    // Cell 0 holds a player like any other cell: moving the player clears it.
    EXPECT_TRUE(map.SetIndex(0, AssetType::Player));
    EXPECT_EQ(map.At(30), 0);
    EXPECT_TRUE(map.hasPlayer);
    EXPECT_EQ(map.playerIndex, 0);
    EXPECT_TRUE(map.SetIndex(98, AssetType::Player));
    EXPECT_EQ(map.At(0), 0);
    // Painting over the player removes it, so placing one later leaves that cell's new piece alone.
    EXPECT_TRUE(map.SetIndex(98, AssetType::Wall));
    EXPECT_FALSE(map.hasPlayer);
    EXPECT_TRUE(map.SetIndex(5, AssetType::Player));
    EXPECT_EQ(map.At(98), 2);
    // Counts over the whole board, since a stale player on an earlier cell would not show in
    // playerIndex.
    int players = 0;
    for (int value : map) players += MapData::IsPlayer(value) ? 1 : 0;
    EXPECT_EQ(players, 1);
}

TEST(MapDataTest, OffTheBoard) {
    MapData map;
    // 99 is the first index past the end. Writing there returns false, while reading throws.
    for (int index : {-1, 99, 1000}) {
        EXPECT_FALSE(map.SetIndex(index, AssetType::Wall));
        try {
            (void)map.At(index);
            // Reached only if At did not throw.
            ADD_FAILURE() << index;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "map data get index: " + std::to_string(index) + " - 99");
        }
    }
    std::string error;
    // One cell too few; the error text has to name the expected count of 99.
    EXPECT_FALSE(map.LoadData(std::vector<int>(98, 1), error));
    EXPECT_NE(error.find("99"), std::string::npos) << error;
    EXPECT_FALSE(map.LoadData(std::vector<int>(99, 8), error));  // 8 is no piece's bit
    EXPECT_FALSE(map.LoadData(std::vector<int>(99, -1), error));
    // Refused data leaves the map as it was: had the 98 ones been copied before the check, this
    // would read 1.
    EXPECT_EQ(map.At(0), 0);
}

TEST(MapDataTest, LoadingFindsTheLastPlayerAndResetClearsIt) {
    MapData map;
    std::vector<int> cells(MapData::CellCount, 1);
    cells[0] = 256;
    std::string error;
    ASSERT_TRUE(map.LoadData(cells, error));
    EXPECT_TRUE(map.hasPlayer);
    EXPECT_EQ(map.playerIndex, 0);
    // Now cells 0 and 77 both hold a player. The load is accepted and the later one is tracked.
    cells[77] = 256;
    ASSERT_TRUE(map.LoadData(cells, error));
    EXPECT_EQ(map.playerIndex, 77);
    map.ResetValue();
    EXPECT_FALSE(map.hasPlayer);
    EXPECT_EQ(map.playerIndex, 0);
    EXPECT_EQ(map.planeIndexData, std::vector<int>(99, 0));
}

TEST(MapToolsTest, PieceOfACellValue) {
    // Mixed values show the order of the tests: 257 = 256 + 1 is the player rather than ground, 3
    // = 1 + 2 is ground before wall, and 6 = 2 + 4 is wall before goal. In 772 = 512 + 256 + 4 the
    // goal with box wins over the player.
    const std::pair<int, AssetType> cases[] = {
        {0, AssetType::None},          {1, AssetType::Ground},   {2, AssetType::Wall},
        {4, AssetType::Goal},          {512, AssetType::Box},    {256, AssetType::Player},
        {516, AssetType::GoalWithBox}, {257, AssetType::Player}, {513, AssetType::Box},
        {3, AssetType::Ground},        {6, AssetType::Wall},     {772, AssetType::GoalWithBox},
    };
    for (const auto& [value, piece] : cases) EXPECT_EQ(MapTools::GetAssetType(value), piece) << value;
}

TEST(MapUITest, CellUnderAPointCountsGapsForTheNextCellAndStaysOnTheBoard) {
    testing::BoxPuzzleFixture f;
    // Half the board's size, negated: -550 / 2 and -450 / 2.
    EXPECT_EQ(f.ui->startX, -275.0f);
    EXPECT_EQ(f.ui->startY, -225.0f);
    struct Case {
        Vector2 local;
        int index;
    };
    // Cells are 48 units wide and repeat every 50. At 3 * 50 + 49 = 199 units from the left the
    // point is past column 3, which ends at 198, so it counts as column 4. On the far edge, 550 /
    // 50 would give column 11, so the result is held at 10.
    const Case cases[] = {
        {{-275, -225}, 0},                 // lower-left corner
        {{-275 + 47.9f, -225}, 0},         // inside cell 0
        {{-275 + 3 * 50 + 49, -200}, 4},   // the gap right of column 3 paints column 4
        {{-275 + 3 * 50 + 48, -200}, 3},   // the last unit of column 3
        {{-250, -225 + 50 + 49}, 2 * 11},  // the gap above row 1
        {{275, -200}, 10},                 // the far right edge stays in column 10
        {{274, 225}, 8 * 11 + 10},         // the top edge stays in row 8
        {{-250, 225}, 8 * 11},
    };
    for (const Case& c : cases) {
        // Without this, a line logged for an earlier case could satisfy the check below.
        f.log->Clear();
        EXPECT_EQ(f.ui->CellIndexAt(c.local), c.index) << c.local.x << "," << c.local.y;
        EXPECT_TRUE(f.log->Contains(
            LogLevel::Info, "x:" + std::to_string(c.index % 11) + ", y:" + std::to_string(c.index / 11)))
            << f.log->Text();
    }
}

}  // namespace
}  // namespace tessary::LittleGame
