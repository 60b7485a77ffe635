// [worldmap/tiles] Square boards of template copies, diamond boards of sprite tiles, formation
// points, and the same boards driven from Lua.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/math/Quaternion.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "ui/UiScreenFixture.h"
#include "worldmap/tiles/CenteredGridDrawer.h"
#include "worldmap/tiles/DiamondGridManager.h"
#include "worldmap/tiles/DiamondTile.h"
#include "worldmap/tiles/GuildFightPosition.h"

namespace tessary {
namespace {

// Builds boards of tiles from templates and checks their order, names, places and refusals, both
// from C++ and from Lua. Each test makes its own world as a local, so nothing carries over between
// tests. The two board fixtures connect a component to its template and parent but run no frame,
// because the first frame generates the board from the component's fields. Tests therefore set
// those fields first and then run a frame, or call the building method directly.
struct BoardWorld : testing::HeadlessScreen {
    BoardWorld() : HeadlessScreen(0.02) {}
};

// The base is constructed before these members, so `world` is ready when their initialisers create
// objects in it.
struct SquareBoard : BoardWorld {
    SceneObject* parent = world.CreateObject("Board");
    SceneObject* tile = world.CreateObject("TileTemplate");
    CenteredGridDrawer* drawer = world.CreateObject("Drawer")->AddComponent<CenteredGridDrawer>();

    SquareBoard() {
        tile->SetActive(false);  // templates in scenes are usually kept inactive
        drawer->gridPre = tile->GetHandle();
        drawer->parentTran = Handle<Transform>(parent->transform());
    }
};

TEST(CenteredGridDrawerTest, BuildsRowsOfColumnsInOrderWithNamesAndPositions) {
    SquareBoard b;
    b.drawer->startPos = {1, 5, -1};
    b.drawer->scale = {2, 0, 3};
    // The arguments are columns, then rows: 3 and 2 give rows 0 to 1 with columns 0 to 2.
    // meshRange takes them the other way round, rows first.
    b.drawer->CreateMesh(3, 2);
    ASSERT_EQ(b.drawer->tiles.size(), 6u);
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SquareTile& t = *b.drawer->tiles[i];
        const auto [row, column] = expected[i];
        EXPECT_EQ(t.gridX, row);
        EXPECT_EQ(t.gridY, column);
        const std::string name = "Tile_" + std::to_string(row) + "_" + std::to_string(column);
        EXPECT_EQ(t.name, name);
        SceneObject* go = t.go.TryGet();
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name(), name);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(go->transform()->parent(), b.parent->transform());
        // Rows step along x by scale.x and columns along z by scale.z, starting at startPos. Row
        // 1, column 2 lands at (1 + 2, 5, -1 + 6) = (3, 5, 5), relative to the parent.
        EXPECT_EQ(go->transform()->localPosition(), Vector3(1.0f + 2.0f * row, 5.0f, -1.0f + 3.0f * column));
    }
}

TEST(CenteredGridDrawerTest, PositionOfATileIgnoresStartAndUnknownObjectsAreReported) {
    SquareBoard b;
    b.drawer->startPos = {100, 100, 100};
    b.drawer->scale = {2, 0, 2};
    b.drawer->CreateMesh(3, 2);
    // Tiles are stored row by row, so index 5 is 1 * 3 + 2. The tile's offset from the start is
    // (2, 0, 4), and the result lies (1, 0, 2) beyond it; the start of 100 on each axis does not
    // enter.
    EXPECT_EQ(b.drawer->GetPosBySceneObject(b.drawer->tiles[5]->go.TryGet()),
              Vector3(3, 0, 6));  // row 1, column 2
    EXPECT_EQ(b.drawer->GetPosBySceneObject(b.drawer->tiles[0]->go.TryGet()), Vector3(1, 0, 2));
    EXPECT_FALSE(b.log->Contains(LogLevel::Error, "没有找到对应坐标点"));
    // One object that is in the world but is no tile of the board, and null. The casts give both
    // list entries one type, without which the loop could not deduce its list.
    for (const SceneObject* stranger :
         {static_cast<const SceneObject*>(b.tile), static_cast<const SceneObject*>(nullptr)}) {
        // Cleared on each pass, so the message from the first stranger cannot satisfy the check
        // for the second.
        b.log->Clear();
        EXPECT_EQ(b.drawer->GetPosBySceneObject(stranger), Vector3::zero());
        EXPECT_TRUE(b.log->Contains(LogLevel::Error, "没有找到对应坐标点")) << b.log->Text();
    }
}

TEST(CenteredGridDrawerTest, RebuildingReplacesTheBoardAndAnEmptyRangeKeepsIt) {
    SquareBoard b;
    b.drawer->meshRange = {2, 2};
    b.Frame();  // the first frame builds meshRange
    ASSERT_EQ(b.drawer->tiles.size(), 4u);
    b.drawer->meshRange = {1, 3};
    b.drawer->CreateMesh();
    ASSERT_EQ(b.drawer->tiles.size(), 3u);
    // Counted without a frame in between: the four old tiles must have left the parent by the time
    // CreateMesh returns.
    EXPECT_EQ(b.parent->transform()->childCount(), 3);
    EXPECT_EQ(b.drawer->tiles[2]->name, "Tile_0_2");  // one row (horizontal) of three columns
    // A zero on either side, as an argument or in meshRange, leaves the three tiles standing;
    // emptying the board takes ClearMesh.
    b.drawer->CreateMesh(0, 5);
    b.drawer->CreateMesh(5, 0);
    b.drawer->meshRange = {0, 4};
    b.drawer->CreateMesh();
    EXPECT_EQ(b.drawer->tiles.size(), 3u);
    // Counts no board can have are refused and keep the board.
    b.drawer->CreateMesh(-1, 2);
    // The product is 10,000,000,000, beyond a 32-bit int, so a size limit has to be tested without
    // multiplying in int.
    b.drawer->CreateMesh(100000, 100000);
    EXPECT_EQ(b.drawer->tiles.size(), 3u);
    EXPECT_TRUE(b.log->Contains(LogLevel::Error, "a board of 100000 rows and 100000 columns is refused"));
    // The refusals above logged errors; clearing them makes the final count cover ClearMesh alone.
    b.log->Clear();
    b.drawer->ClearMesh();
    EXPECT_TRUE(b.drawer->tiles.empty());
    EXPECT_EQ(b.parent->transform()->childCount(), 0);
    EXPECT_EQ(b.log->Count(LogLevel::Error), 0u) << b.log->Text();
}

// The template carries the renderer and the tile component because the tests read sorting order
// and grid coordinates from the generated copies.
struct DiamondBoard : BoardWorld {
    SceneObject* tile = world.CreateObject("Diamond");
    SceneObject* parent = world.CreateObject("Tiles");
    DiamondGridManager* grid = world.CreateObject("Grid")->AddComponent<DiamondGridManager>();

    DiamondBoard() {
        tile->AddComponent<SpriteRenderer>();
        tile->AddComponent<DiamondTile>();
        grid->tilePrefab = tile->GetHandle();
        grid->gridParent = Handle<Transform>(parent->transform());
    }
    // Finds a generated tile by its name, x before y, and gives null when the board has no such
    // tile.
    SceneObject* Tile(int x, int y) const {
        Transform* t = parent->transform()->Find("Tile_" + std::to_string(x) + "_" + std::to_string(y));
        return t ? t->sceneObject() : nullptr;
    }
};

TEST(DiamondGridManagerTest, GeneratesTheBoardOnTheFirstFrame) {
    DiamondBoard b;
    EXPECT_EQ(b.grid->gridWidth, 5);
    EXPECT_EQ(b.grid->gridHeight, 5);
    EXPECT_EQ(b.grid->tileWidth, 2.0f);
    EXPECT_EQ(b.grid->tileHeight, 1.0f);
    // The defaults are checked above before being changed, and the new size has to be in place
    // before the first frame generates the board.
    b.grid->gridWidth = 4;
    b.grid->gridHeight = 3;
    // With the parent moved off the origin, tiles placed by local position would be off by (10,
    // 10, 0).
    b.parent->transform()->SetPosition({10, 10, 0});  // tiles sit at board positions in world space
    b.Frame();
    ASSERT_EQ(b.parent->transform()->childCount(), 12);
    EXPECT_EQ(b.parent->transform()->GetChild(1)->name(), "Tile_1_0");  // rows of x inside y
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SceneObject* t = b.Tile(x, y);
            ASSERT_NE(t, nullptr) << x << "," << y;
            // The factors are half the tile width and half the tile height, 1 and 0.5. Tile (3, 1)
            // therefore sits at (2, 2, 0).
            EXPECT_EQ(t->transform()->position(), Vector3(1.0f * (x - y), 0.5f * (x + y), 0));
            EXPECT_EQ(t->transform()->rotation(), Quaternion::identity());
            EXPECT_EQ(t->GetComponent<DiamondTile>()->gridX, x);
            EXPECT_EQ(t->GetComponent<DiamondTile>()->gridY, y);
            EXPECT_EQ(t->GetComponent<SpriteRenderer>()->sortingOrder(), -x - y);
        }
    }
    // Further back draws first: (0, 0) in front of (1, 1).
    EXPECT_GT(b.Tile(0, 0)->GetComponent<SpriteRenderer>()->sortingOrder(),
              b.Tile(1, 1)->GetComponent<SpriteRenderer>()->sortingOrder());
}

TEST(DiamondGridManagerTest, RefusesBoardsOfMillionsOfTiles) {
    DiamondBoard b;
    // 50000 * 50000 is 2,500,000,000, which also exceeds a 32-bit int; the refusal must hold there
    // instead of seeing a wrapped, negative count.
    b.grid->gridWidth = 50000;
    b.grid->gridHeight = 50000;
    b.Frame();
    EXPECT_EQ(b.parent->transform()->childCount(), 0);
    EXPECT_TRUE(b.log->Contains(LogLevel::Error, "a board of 50000 x 50000 tiles is refused"))
        << b.log->Text();
}

TEST(DiamondGridManagerTest, WorldToGridInvertsGridToWorldAtTheEdgesAndRoundsHalvesToEven) {
    DiamondBoard b;
    // No frame runs, so the conversion works without generated tiles. The pair (-1, 6) lies
    // outside the default 5 x 5 board and must come back unclamped.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{3, 1}, {0, 0}, {4, 0}, {0, 4}, {4, 4}, {-1, 6}}) {
        EXPECT_EQ(b.grid->WorldToGrid(b.grid->GridToWorld(x, y)), (GridPoint{x, y})) << x << "," << y;
    }
    // Near a tile's corner the nearest tile wins; exactly between, halves go to the even integer.
    EXPECT_EQ(b.grid->WorldToGrid({0.9f, 0.2f, 0}), (GridPoint{1, 0}));
    // Dividing by the half sizes gives x - y = 0.5 and x + y = 0.5, hence x = 0.5 and y = 0.
    // Rounding halves away from zero would give x = 1 here, while 1.5 below goes to 2 under either
    // rule.
    EXPECT_EQ(b.grid->WorldToGrid({0.5f, 0.25f, 0}), (GridPoint{0, 0}));  // (0.5, 0)
    EXPECT_EQ(b.grid->WorldToGrid({1.5f, 0.75f, 0}), (GridPoint{2, 0}));  // (1.5, 0)
    // Repeats the round trip with other tile sizes, so neither direction can rely on the default
    // halves of 1 and 0.5.
    b.grid->tileWidth = 4;
    b.grid->tileHeight = 2;
    EXPECT_EQ(b.grid->WorldToGrid(b.grid->GridToWorld(2, 3)), (GridPoint{2, 3}));
}

TEST(GuildFightPositionTest, ReplacesChildrenByNumberedPointsAtTheirWorldPlaces) {
    BoardWorld w;
    SceneObject* root = w.world.CreateObject("Formation");
    // The offset separates world from local places: a marker at world (1, 0, 0) has local z = -10.
    root->transform()->SetPosition({0, 0, 10});
    auto* tool = root->AddComponent<GuildFightPosition>();
    const std::vector<Vector3> places = {{1, 0, 0}, {2, 0, 3}, {-4, 1, 0}};
    std::vector<Handle<SceneObject>> old;
    for (std::size_t i = 0; i < places.size(); ++i) {
        SceneObject* marker = w.world.CreateObject("Marker", root->transform());
        // A child under each marker lets the test see that the new points are bare objects and not
        // renamed or copied markers.
        w.world.CreateObject("Decoration", marker->transform());
        marker->transform()->SetPositionAndRotation(places[i], Quaternion::Euler(0, 30.0f * i, 0));
        // Handles can still be asked after their object is destroyed, which a raw pointer could
        // not.
        old.push_back(marker->GetHandle());
    }
    tool->ReadTransformInfo();
    ASSERT_EQ(root->transform()->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Transform* point = root->transform()->GetChild(i);
        EXPECT_EQ(point->name(), "position_" + std::to_string(i + 1));
        EXPECT_EQ(point->position(), places[i]);
        EXPECT_EQ(point->rotation(), Quaternion::Euler(0, 30.0f * i, 0));
        EXPECT_EQ(point->childCount(), 0);
        // Checked with no frame in between, so the old markers must be gone as soon as
        // ReadTransformInfo returns.
        EXPECT_TRUE(old[i].IsNull());
    }
    // The recorded list holds world positions in child order, matching the numbering of the
    // points, which starts at 1.
    EXPECT_EQ(tool->positions, places);
}

TEST(TileBoardScriptTest, ScriptsBuildAndQueryBoards) {
    BoardWorld w;
    LuaEnv env;
    SceneObject* tile = w.world.CreateObject("TileTemplate");
    ASSERT_TRUE(env.SetGlobal("template", tile));
    // Lua counts from 1, so tiles[6] is the last of six, row 1 and column 2. customData is written
    // through one fetch of the list and read through another, which works only if both reach the
    // same tile. The later meshRange of 1 and 2 means one row of two columns.
    const LuaResult r = env.DoString(R"(
        local go = native.SceneObject.Create("Drawer")
        local drawer = go:AddComponent("CenteredGridDrawer")
        drawer.gridPre = template
        drawer.parentTran = go.transform
        drawer.scale = native.Vector3(2, 0, 2)
        drawer:CreateMesh(3, 2)
        local tiles = drawer.tiles
        assert(#tiles == 6, #tiles)
        local last = tiles[6]
        assert(last.name == "Tile_1_2" and last.gridX == 1 and last.gridY == 2)
        last.customData = { kind = "tower" }
        assert(drawer.tiles[6].customData.kind == "tower")
        local p = drawer:GetPosBySceneObject(last.go)
        assert(p.x == 3 and p.y == 0 and p.z == 6, tostring(p))
        local range = native.MeshRange()
        range.horizontal, range.vertical = 1, 2
        drawer.meshRange = range
        drawer:CreateMesh()
        assert(#drawer.tiles == 2)

        local grid = native.SceneObject.Create("Grid"):AddComponent("DiamondGridManager")
        local at = grid:WorldToGrid(grid:GridToWorld(3, 1))
        assert(at.x == 3 and at.y == 1, at:ToString())
    )");
    // A failed assert inside the chunk arrives here as a result that is not ok, with its message
    // in r.error.
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(w.log->Count(LogLevel::Error), 0u) << w.log->Text();
}

}  // namespace
}  // namespace tessary
