// [worldmap/hex] Map descriptions: the map they make (blocks, whole-map layer places, layer order),
// refused descriptions, and the content build's step that turns them into map files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assetpkg/pack/ContentBuilder.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexMapDescription.h"
#include "worldmap/hex/HexMapDescriptionStep.h"

namespace tessary {
namespace {

// Takes a JSON map description through to a readable map: it is built into an SLGMapData, written
// as map file text and read back as HexData, once directly and once through the content build's
// step. Both paths share this description; the refused ones carry their own text. Two columns of
// width 4 and three rows of height 5 give 8 x 15 cells. The last layer covers x 3..4 and z 4..5,
// so it touches four blocks. CellAt repeats the block size 4 x 5, so the two must change together.
const char* kDescription = R"({"OuterRadius": 1, "InnerRadius": 0.8660254,
  "blockColumns": 2, "blockRows": 3, "blockWidth": 4, "blockHeight": 5,
  "layers": [{"id": 9, "cells": [[5, 7], [0, 0]]},
             {"id": 1, "x": 0, "z": 0, "width": 8, "height": 15},
             {"id": -2, "x": 3, "z": 4, "width": 2, "height": 2}]})";

// Finds a cell by whole-map coordinates: division picks the block, the remainder the place inside
// it, with cells stored row by row. For (5, 7) that is block column 1, block row 1, index 2 * 4 +
// 1 = 9. There is no range check, and the result points into the map, which must outlive it.
const SLGCellItem& CellAt(const SLGMapData& map, int x, int z) {
    const SLGGridItem& block = map.gridLists[x / 4].cellGrids[z / 5];
    return block.CellItems[(z % 5) * 4 + x % 4];
}

TEST(HexMapDescriptionTest, BuildsBlocksWithLayersInListedOrder) {
    SLGMapData map;
    std::string error;
    ASSERT_TRUE(BuildMapFromDescription(kDescription, map, error)) << error;
    ASSERT_EQ(map.gridLists.size(), 2u);
    ASSERT_EQ(map.gridLists[1].cellGrids.size(), 3u);
    EXPECT_EQ(map.Width, 8);
    EXPECT_EQ(map.Height, 15);
    const SLGGridItem& block = map.gridLists[1].cellGrids[2];
    EXPECT_EQ(block.GridWidth, 4);
    EXPECT_EQ(block.CellItems.size(), 20u);
    // Index 6 is 1 * 4 + 2, hence (2, 1); counted over the whole map the same cell would be (6,
    // 11).
    EXPECT_EQ(block.CellItems[6].Coordinate, (SLGCoordinate{2, 1}));  // coordinates inside the block
    // 9 comes before 1 because the description lists it first; sorted ids would give the opposite
    // order.
    EXPECT_EQ(CellAt(map, 5, 7).EventLayers, (std::vector<int>{9, 1}));
    EXPECT_EQ(CellAt(map, 0, 0).EventLayers, (std::vector<int>{9, 1}));
    EXPECT_EQ(CellAt(map, 4, 5).EventLayers, (std::vector<int>{1, -2}));  // the rectangle crosses blocks
    EXPECT_EQ(CellAt(map, 3, 4).EventLayers, (std::vector<int>{1, -2}));
    // x = 5 is one past the rectangle that starts at 3 with width 2, so only the whole-map layer
    // is left.
    EXPECT_EQ(CellAt(map, 5, 4).EventLayers, (std::vector<int>{1}));
    HexData data;
    ASSERT_TRUE(SLGTools::FileUtils::ConvertJsonToHexData(WriteSLGMapData(map), data, error)) << error;
    EXPECT_EQ(data.HexGridItems[1][2].HexCellItems[6].Coordinate, HexCoordinate::FromOffsetCoordinate(2, 1));
}

TEST(HexMapDescriptionTest, RefusesDescriptionsThatDoNotMakeAMap) {
    // A 4 x 4 map without its braces, so that a case can append its own bad "layers" and close the
    // object.
    const std::string base = R"("OuterRadius": 1, "InnerRadius": 1, "blockColumns": 1, "blockRows": 1, "blockWidth": 4, "blockHeight": 4)";
    // Each reason is a part of the error text that must appear. The 64 x 64 blocks of 1024 x 1024
    // cells come to 2^32 cells, a product that would wrap to 0 in 32 bits. In the width case x = 2
    // plus 3 ends at 5, past the 4 columns.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"{", "invalid JSON"},
        {"{" + base + R"(, "layers": )" + std::string(20, '[') + std::string(20, ']') + "}", "nest"},
        {R"({"OuterRadius": 0, "InnerRadius": 1, "blockColumns": 1, "blockRows": 1, "blockWidth": 4, "blockHeight": 4})", "OuterRadius"},
        {R"({"OuterRadius": 1, "InnerRadius": 1, "blockColumns": 0, "blockRows": 1, "blockWidth": 4, "blockHeight": 4})", "blockColumns"},
        {R"({"OuterRadius": 1, "InnerRadius": 1, "blockColumns": 64, "blockRows": 64, "blockWidth": 1024, "blockHeight": 1024})", "more than"},
        {R"({"OuterRadius": 1, "InnerRadius": 1, "blockColumns": 1, "blockRows": 1, "blockWidth": 4})", "missing \"blockHeight\""},
        {"{" + base + R"(, "layers": [{"id": 1, "cells": [[4, 0]]}]})", "layers[0].cells[0]: outside the map"},
        {"{" + base + R"(, "layers": [{"id": 1, "cells": [[-1, 0]]}]})", "outside the map"},
        {"{" + base + R"(, "layers": [{"id": 1, "cells": [[1]]}]})", "[x, z] pair"},
        {"{" + base + R"(, "layers": [{"id": 1, "x": 2, "z": 0, "width": 3, "height": 1}]})", "layers[0].width"},
        {"{" + base + R"(, "layers": [{"x": 0, "z": 0, "width": 1, "height": 1}]})", "missing \"layers[0].id\""},
        {"{" + base + R"(, "layers": {}})", "layers: expected an array"},
    };
    for (const auto& c : cases) {
        SLGMapData map;
        // A marker value: a refused description must leave the caller's map as it was.
        map.Width = 5;
        std::string error;
        EXPECT_FALSE(BuildMapFromDescription(c.text, map, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error << "\nexpected: " << c.reason;
        EXPECT_EQ(map.Width, 5);
    }
}

TEST(HexMapDescriptionTest, ContentBuildReplacesDescriptionsByMapFiles) {
    const auto root = std::filesystem::temp_directory_path() / ("tessary-hexmap-step-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // step reads sourcePath.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(root / name, std::ios::binary) << text;
        PlannedAsset a;
        a.address = "Assets/Build/SLG/Map/" + name;
        a.type = "text";
        a.sourcePath = (root / name).string();
        return a;
    };
    PackConfig config = PackConfig::Default("Main");
    ContentPlan plan;
    plan.bundles.push_back({"maps", {"Base"}, {}, {write("World.hexmap.json", kDescription), write("notes.txt", "x")}});
    HexMapDescriptionStep step;
    // The context is built once, yet the later change to config must reach the second Run, so it
    // has to refer to config and plan and not hold copies.
    PackContext context{config, plan, {}};
    std::string error;
    ASSERT_TRUE(step.Run(context, error)) << error;  // not enabled: nothing changes
    EXPECT_NE(plan.FindAsset("Assets/Build/SLG/Map/World.hexmap.json"), nullptr);

    // An empty object is enough: the presence of the key turns the step on.
    config.extensions["hexMaps"] = nlohmann::json::object();
    ASSERT_TRUE(step.Run(context, error)) << error;
    EXPECT_EQ(plan.FindAsset("Assets/Build/SLG/Map/World.hexmap.json"), nullptr);
    const PlannedAsset* map = plan.FindAsset("Assets/Build/SLG/Map/World.json");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->type, "text");
    ASSERT_EQ(plan.bundles.size(), 1u);
    // Still two assets: the map took the place of its description and notes.txt stayed.
    EXPECT_EQ(plan.bundles[0].assets.size(), 2u);
    HexData data;
    ASSERT_TRUE(SLGTools::FileUtils::ConvertJsonToHexData(
        std::string(map->generated.begin(), map->generated.end()), data, error)) << error;
    EXPECT_EQ(data.HexGridItems.size(), 2u);

    // The step now runs over a plan it has already converted, plus one description that lacks
    // InnerRadius. The error must name the asset's address, so that a failed build points at the
    // source.
    plan.bundles[0].assets.push_back(write("Bad.hexmap.json", R"({"OuterRadius": 1})"));
    EXPECT_FALSE(step.Run(context, error));
    EXPECT_NE(error.find("Assets/Build/SLG/Map/Bad.hexmap.json: map description: InnerRadius"), std::string::npos) << error;
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tessary
