// [worldmap/boxpuzzle] The sample's editor screen, read from its template file with its piece list
// and sprites resolved from the sample content, wakes up filled and draws the sample's level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BoxPuzzleFixture.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/serial/SceneTemplate.h"
#include "worldmap/boxpuzzle/MapTools.h"

namespace tessary::LittleGame {
namespace {

const std::filesystem::path kContent = std::filesystem::path(TESSARY_SOURCE_DIR) / "sample/content";

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Decodes sample content files as the package would: ".asset" as data, ".png" as sprites.
std::shared_ptr<AssetObject> ResolveFromSample(const std::string& address, std::string& error) {
    const std::string type = address.ends_with(".png") ? "sprite" : "data";
    std::string payload = ReadFile(kContent / address);
    const AssetDecoder* decode = AssetTypeRegistry::Default().FindDecoder(type);
    if (payload.empty() || !decode) {
        error = "no sample asset " + address;
        return nullptr;
    }
    std::shared_ptr<AssetObject> asset = (*decode)(payload, address, error);
    if (asset) asset->SetIdentity(address, type);
    return asset;
}

TEST(EditorTemplateTest, TheSampleEditorScreenWakesFilledAndDrawsTheSampleLevel) {
    testing::BoxPuzzleFixture f;
    // The piece list's sprites are resolved through the process's resolver, as in the client.
    struct ResolverScope {
        ResolverScope() { SetDefaultAssetResolver(&ResolveFromSample); }
        ~ResolverScope() { SetDefaultAssetResolver({}); }
    } resolverScope;
    std::string error;
    LoadOptions options;
    options.assets = &ResolveFromSample;
    auto screen =
        SceneTemplate::Load(kContent / "Assets/Build/BuildDepend/UI/BoxEditor.prefab", error, options);
    ASSERT_NE(screen, nullptr) << error;
    SceneObject* copy = screen->Instantiate(f.world, f.canvas);
    ASSERT_NE(copy, nullptr);
    auto* editor = copy->GetComponent<MapEditor>();
    ASSERT_NE(editor, nullptr);
    MapUI* board = editor->mapUI.TryGet();
    Dropdown* pieces = editor->dropdown.TryGet();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(pieces, nullptr);
    EXPECT_TRUE(board->sceneObject()->transform()->IsChildOf(copy->transform()));
    ASSERT_EQ(pieces->options().size(), 6u);
    EXPECT_EQ(pieces->options()[5].text, "终点_箱子");
    EXPECT_EQ(board->CurrentAssetType, AssetType::Ground);
    ASSERT_NE(board->BoxConfig, nullptr);
    const std::shared_ptr<Sprite> wall = board->BoxConfig->GetSpriteByType(AssetType::Wall);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->name(), "wall");
    EXPECT_EQ(wall->rect().width, 16.0f);  // the image's own size

    const std::string level = ReadFile(kContent / "Assets/Build/BuildDepend/UI/Box/BoxLevel1.json");
    ASSERT_TRUE(board->LoadText(level));
    EXPECT_EQ(MapTools::ToText(board->mapData()), level);  // the sample level is in the editor's own format
    f.Frame();
    int walls = 0;
    for (int i = 0; i < MapData::CellCount; ++i) {
        Cell* cell = board->CellAt(i);
        ASSERT_NE(cell, nullptr);
        if (cell->assetType() == static_cast<int>(AssetType::Wall)) {
            ++walls;
            EXPECT_EQ(cell->image()->sprite(), wall);
        }
    }
    EXPECT_EQ(walls, 2 * 11 + 2 * 7 + 6);
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u) << f.log->Text();
}

}  // namespace
}  // namespace tessary::LittleGame
