// [worldmap/boxpuzzle] The editor screen: the drop-down of pieces, painting with the pointer, the
// level files of the data folder and the editor driven from Lua.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BoxPuzzleFixture.h"
#include "platform/render/Sprite.h"
#include "worldmap/boxpuzzle/MapData.h"
#include "worldmap/boxpuzzle/MapTools.h"

namespace tessary::LittleGame {
namespace {

using testing::BoxPuzzleFixture;

// Operates the puzzle editor through its drop-down, a simulated pointer, level files and Lua, and
// reads the result from the map data and the drawn cells. A choice in the drop-down sets the
// board's CurrentAssetType, and a frame with the pointer held writes that piece into the map and
// sets isRefreshMap. The following frame redraws the cells and clears the flag, so checks on cells
// need one frame more than checks on data. Levels are saved to and loaded from BoxLevels in the
// temporary data folder, and a failed load keeps the map.
TEST(MapEditorTest, FillsTheDropDownAndFollowsTheChoice) {
    BoxPuzzleFixture f;
    ASSERT_EQ(f.dropdown->options().size(), 6u);
    EXPECT_EQ(f.dropdown->options()[1].text, "墙体");
    ASSERT_NE(f.dropdown->options()[1].image, nullptr);
    // Sprites are numbered by piece type, not by list position: entry 1 is the wall, whose type is
    // 2.
    EXPECT_EQ(f.dropdown->options()[1].image->name(), "piece2");
    EXPECT_EQ(f.dropdown->value(), 0);
    EXPECT_EQ(f.ui->CurrentAssetType, AssetType::Ground);
    EXPECT_EQ(f.ui->BoxConfig, f.editor->BoxConfig);
    // Selecting by position: entry 4 is the player, and the choice must reach both the editor and
    // the board.
    f.dropdown->SetValue(4);
    EXPECT_EQ(f.editor->SelectModel.Description, "人物");
    EXPECT_EQ(f.ui->CurrentAssetType, AssetType::Player);
    EXPECT_EQ(f.editor->GetSpriteByType(AssetType::Goal)->name(), "piece3");
    EXPECT_EQ(f.editor->GetSpriteByType(AssetType::None), nullptr);
}

TEST(MapUITest, DrawsEveryCellAndPaintsWhereThePointerIsHeld) {
    BoxPuzzleFixture f;
    f.Frame();  // the first redraw creates the 99 cells
    for (int i = 0; i < MapData::CellCount; ++i) {
        Cell* cell = f.ui->CellAt(i);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(cell->assetType(), static_cast<int>(AssetType::None));
        const Vector2 at = RectTransform::Of(cell->transform())->anchoredPosition();
        // The index runs along the rows from the lower left. Cell 25 is row 2, column 3, so its
        // centre is at (-275 + 24 + 150, -225 + 24 + 100) = (-101, -101).
        EXPECT_EQ(at, Vector2(-275.0f + 24 + 50 * (i % 11), -225.0f + 24 + 50 * (i / 11))) << i;
    }
    f.dropdown->SetValue(1);  // wall
    f.Press(BoxPuzzleFixture::CentreOf(2, 3));
    f.Frame();
    EXPECT_EQ(f.ui->mapData().At(2 * 11 + 3), 2);
    // The data has changed but the cells have not been redrawn yet.
    EXPECT_TRUE(f.ui->isRefreshMap);
    f.Frame();  // redrawn; the held pointer is refused on the same piece
    Cell* cell = f.ui->CellAt(2 * 11 + 3);
    EXPECT_EQ(cell->assetType(), static_cast<int>(AssetType::Wall));
    EXPECT_EQ(cell->image()->sprite()->name(), "piece2");
    EXPECT_FALSE(f.ui->isRefreshMap);
    // The pointer is still down. Placing the same piece changes nothing, so no further redraw is
    // requested.
    f.Frame(3);
    EXPECT_FALSE(f.ui->isRefreshMap);
    // Dragging paints every cell passed over; a press off the board paints nothing.
    f.world.inputInjector().MouseMove(
        f.board->TransformPoint({BoxPuzzleFixture::CentreOf(2, 4).x, BoxPuzzleFixture::CentreOf(2, 4).y, 0}));
    // The button was not released before the move, so this is a drag.
    f.Frame(2);
    EXPECT_EQ(f.ui->mapData().At(2 * 11 + 4), 2);
    f.Release();
    f.Frame();
    // x = 300 lies beyond the right edge at 275. The release before it ends the drag, so this
    // counts as a new press.
    f.Press({300, 0});
    f.Frame(2);
    // Still only the two walls painted at columns 3 and 4 of row 2.
    EXPECT_EQ(std::count(f.ui->mapData().begin(), f.ui->mapData().end(), 2), 2);
    // Pressing in the gap right of column 3 paints column 4.
    f.Release();
    f.dropdown->SetValue(2);  // goal
    f.Press({-275.0f + 3 * 50 + 49, BoxPuzzleFixture::CentreOf(0, 0).y});
    f.Frame();
    // Index 4 is column 4 of row 0; the value 4 is the goal's bit, and the two being equal is a
    // coincidence.
    EXPECT_EQ(f.ui->mapData().At(4), 4);
    EXPECT_EQ(f.ui->mapData().At(3), 0);
}

TEST(MapUITest, ALevelSavedAndLoadedBackIsUnchanged) {
    BoxPuzzleFixture f;
    MapData& map = f.ui->mapData();
    // Walls fill column 0 and row 8, ground the rest. The pieces below come after the loop, which
    // would otherwise paint over them; cells 12 to 16 lie in row 1, clear of the walls.
    for (int i = 0; i < MapData::CellCount; ++i)
        map.SetIndex(i, i % 11 == 0 || i / 11 == 8 ? AssetType::Wall : AssetType::Ground);
    map.SetIndex(12, AssetType::Player);
    map.SetIndex(14, AssetType::Box);
    map.SetIndex(15, AssetType::GoalWithBox);
    map.SetIndex(16, AssetType::Goal);
    // A copy, because `map` refers to the board's own data, which is reset before the load.
    const std::vector<int> saved = map.planeIndexData;
    ASSERT_TRUE(f.editor->Export("level_1"));
    const std::filesystem::path file = f.data.path() / "BoxLevels" / "level_1.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    map.ResetValue();
    f.Frame();
    ASSERT_TRUE(f.editor->Load("level_1"));
    EXPECT_EQ(map.planeIndexData, saved);
    EXPECT_TRUE(map.hasPlayer);
    // The player's cell is not part of the compared vector, so it is checked separately after the
    // load.
    EXPECT_EQ(map.playerIndex, 12);
    EXPECT_TRUE(f.ui->isRefreshMap);
    f.Frame();
    EXPECT_EQ(f.ui->CellAt(15)->assetType(), static_cast<int>(AssetType::GoalWithBox));
    // Saving again gives the same bytes.
    const std::string first = f.data.Read("BoxLevels/level_1.json");
    ASSERT_TRUE(f.editor->Export("level_1"));
    EXPECT_EQ(f.data.Read("BoxLevels/level_1.json"), first);
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u) << f.log->Text();
}

TEST(MapUITest, RefusedNamesAndFilesKeepTheCurrentMap) {
    BoxPuzzleFixture f;
    MapData& map = f.ui->mapData();
    map.SetIndex(7, AssetType::Wall);
    // The names cover an empty one, path parts, a leading dot, a colon, a space, non-ASCII letters
    // and excessive length. Export and Load have to refuse the same names.
    for (const char* name : {"", "../escape", "a/b", "..", ".hidden", "C:evil", "level 1", "关卡",
                             "0123456789012345678901234567890123456789012345678901234567890123456789"}) {
        f.log->Clear();
        EXPECT_FALSE(f.ui->Export(name)) << name;
        EXPECT_FALSE(f.ui->Load(name)) << name;
        EXPECT_TRUE(f.log->Contains(LogLevel::Error, "is not a level name")) << name << "\n" << f.log->Text();
    }
    // Names are checked before the folder is created, so refused exports leave nothing behind.
    EXPECT_FALSE(std::filesystem::exists(f.data.path() / "BoxLevels"));
    EXPECT_FALSE(std::filesystem::exists(f.data.path().parent_path() / "escape.json"));

    std::filesystem::create_directories(f.data.path() / "BoxLevels");
    std::string full = MapTools::ToText(MapData());
    // Each text fails at a different stage: parsing, format name, board size, cell count or cell
    // type. "huge" is one byte over the limit and is refused for its size. "deep" stays one byte
    // under it, so its nested brackets reach the parser, which has to report an error.
    const std::pair<const char*, std::string> broken[] = {
        {"truncated", full.substr(0, full.size() / 2)},
        {"notjson", "this is not a level"},
        {"array", "[1, 2, 3]"},
        {"wrongformat", R"({"format": "other", "version": 1, "width": 11, "height": 9, "cells": []})"},
        {"wrongsize",
         R"({"format": "box-puzzle-level", "version": 1, "width": 10, "height": 9, "cells": []})"},
        {"fewcells",
         R"({"format": "box-puzzle-level", "version": 1, "width": 11, "height": 9, "cells": [1, 2]})"},
        {"badcell",
         R"({"format": "box-puzzle-level", "version": 1, "width": 11, "height": 9, "cells": ["1"]})"},
        {"huge", std::string(MapTools::MaxLevelBytes + 1, ' ')},
        {"deep", std::string(MapTools::MaxLevelBytes - 1, '[')},
    };
    for (const auto& [name, text] : broken) {
        f.data.Write(std::filesystem::path("BoxLevels") / (std::string(name) + ".json"), text);
        f.log->Clear();
        EXPECT_FALSE(f.ui->Load(name)) << name;
        // The size limit has its own message, hence the two alternatives.
        EXPECT_TRUE(f.log->Contains(LogLevel::Error, "the current map is kept") ||
                    f.log->Contains(LogLevel::Error, "bytes, more than"))
            << name << "\n"
            << f.log->Text();
        // The wall placed on cell 7 at the start is the mark that the map survived.
        EXPECT_EQ(map.At(7), 2) << name;
    }
    f.log->Clear();
    EXPECT_FALSE(f.ui->Load("missing"));
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "level 'missing' cannot be read")) << f.log->Text();
    // Text given directly, without a file, is held to the same rules.
    EXPECT_FALSE(f.ui->LoadText("{}"));
    EXPECT_EQ(map.At(7), 2);
}

TEST(MapEditorScriptTest, ScriptsPaintSaveAndLoadLevels) {
    BoxPuzzleFixture f;
    // Declared after the fixture, so it is destroyed first and the objects its globals refer to
    // outlive it.
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("editor", f.editor));
    ASSERT_TRUE(env.SetGlobal("ui", f.ui));
    // Select counts from 0, so 3 is the box. The point 49 units from the left edge falls in the
    // gap after column 0 and gives cell 1. C++ failures reach the script in two ways: reading cell
    // 99 and loading two cells raise Lua errors, which pcall catches, while MapTools.Load returns
    // nil for a refused name. The Lua table runs from 1 to 99 and fills cells 0 to 98.
    const LuaResult r = env.DoString(R"(
        local T = native.LittleGame.AssetType
        -- the members' Chinese names are not Lua identifiers: index them by string
        assert(T["_终点_箱子"] == 6 and T["_无"] == 0)
        local BOX, PLAYER = T["_箱子"], T["_人物"]
        local map = ui.MapData
        assert(map.Count == 99 and native.LittleGame.MapData.MapWidth == 11)
        editor:Select(3)                               -- the box
        assert(ui.CurrentAssetType == BOX)
        assert(ui:Paint(ui:CellIndexAt(native.Vector2(-275 + 49, -225 + 10))) == true)  -- in the gap: cell 1
        assert(map:Get(1) == 512)
        assert(map:SetIndex(0, PLAYER) and map.hasPlayer and map.playerIndex == 0)
        assert(native.LittleGame.MapTools.GetAssetType(map:Get(0)) == PLAYER)
        local ok, err = pcall(function() return map:Get(99) end)
        assert(not ok and tostring(err):find("map data get index: 99 - 99", 1, true), tostring(err))
        assert(editor:Export("from_lua"))
        map:ResetValue()
        assert(editor:Load("from_lua") and map:Get(1) == 512 and map.playerIndex == 0 and map.hasPlayer)
        local copy = native.LittleGame.MapTools.Load("from_lua")
        assert(copy:Get(1) == 512)
        assert(native.LittleGame.MapTools.Load("../from_lua") == nil)
        local fresh = native.LittleGame.MapData()
        local cells = {}
        for i = 1, 99 do cells[i] = 1 end
        fresh:LoadData(cells)
        assert(fresh:Get(98) == 1)
        assert(not pcall(function() fresh:LoadData({1, 2}) end))
    )");
    EXPECT_TRUE(r.ok) << r.error;
    // The errors caught by pcall are not logged, so the count stays at one.
    EXPECT_EQ(f.log->Count(LogLevel::Error), 1u) << f.log->Text();  // the refused name
}

}  // namespace
}  // namespace tessary::LittleGame
