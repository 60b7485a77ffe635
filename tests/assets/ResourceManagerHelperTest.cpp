// [assets] ResourceManagerHelper and ResDefine from the scripts: addresses from type and name with the
// default extensions, the folder table, templates synchronous and asynchronous, panels and items, text
// and bytes, release, and the name tests.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "AssetsFixture.h"
#include "assets/ResDefine.h"
#include "assets/ResourceManagerHelper.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaEnv.h"
#include "platform/ui/UIRegistration.h"

namespace tessary {
namespace {

using testing::TempDir;

// A w x 1 PNG, so a load shows which file it read by its width.
std::string Png(int width) {
    // Four channels per pixel, all set to the same value; only the width matters to the tests.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * 4, 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // The writer hands over its output through the context pointer, and appending keeps
            // earlier pieces if there are several.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, width, 1, 4, pixels.data(), width * 4);
    return out;
}

// Position and scale differ from the defaults, so the tests can tell which values a placement
// resets and which it keeps.
const char* kPanel = R"({"name": "Panel", "transform": {"type": "RectTransform",
    "localPosition": {"x": 30, "y": 40, "z": 7}, "localScale": {"x": 2, "y": 2, "z": 2}}})";

// The helper is driven mostly from script chunks against a real packed client, the way callers in
// scripts use it. SetUp writes one small asset for each case, packs them and starts the client;
// the chunks return their findings as one string, which the native side compares. Where the effect
// is on loading itself, the asset manager's handle list or a log capture is examined as well.
class ResourceManagerHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUIClasses();  // templates with layout rectangles
        const std::string root = src_.Path();
        const std::string ui = root + "/Assets/Build/BuildDepend/UI/";
        testing::WriteFile(ui + "icon/a.png", Png(1));
        testing::WriteFile(ui + "icon/a.jpg", Png(2));  // decoded by content, not by name
        testing::WriteFile(ui + "icon/a.JPG.png", Png(3));
        testing::WriteFile(ui + "Panel.prefab", kPanel);
        testing::WriteFile(root + "/Assets/Build/UI/Bag/Bag.prefab", R"({"name": "Bag"})");
        testing::WriteFile(root + "/Assets/Build/Card_EffectFire.prefab", R"({"name": "Fire"})");
        testing::WriteFile(root + "/Assets/Build/SLG/Map/map1.json", R"({"w": 3})");
        // The length is given explicitly because the data has a zero byte in the middle, which
        // would end a plain C string after one byte.
        testing::WriteFile(root + "/Assets/Build/pb/msg.bytes", std::string("\x01\x00\x02", 3));
        testing::WriteFile(root + "/pack.json",
                           std::string(R"({"packageName": ")") + testing::kPackage +
                               R"(", "scramblingKey": ")" + testing::kKey +
                               R"(", "bundles": [], "defaultBundle": {"name": "all", "tags": ["Base"]}})");
        // Every asset must be on disk before this, since packing turns the directory into what the
        // client loads.
        testing::Pack(root + "/pack.json", repo_.Path(), "1", builtin_.Path());
        client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
        client_->Start(1);
    }
    void TearDown() override {
        // Script values can refer to objects of the client, so the environment is closed while the
        // client still exists.
        env_.reset();
        client_.reset();
    }

    LuaResult Lua(const std::string& code) {
        LuaResult result = env_->DoString(code);
        // A script error is recorded as a failure but the test goes on. Chunks that are expected
        // to fail call the environment directly.
        EXPECT_TRUE(result.ok) << result.error;
        return result;
    }
    std::string LuaText(const std::string& code) {
        LuaResult result = Lua(code);
        // The marker makes the caller's comparison fail plainly when a chunk errors or returns
        // nothing.
        return result.ok && !result.values.empty() ? result.values[0].AsString() : std::string("<error>");
    }

    TempDir src_, repo_, builtin_, data_;
    std::unique_ptr<testing::ClientScope> client_;
    std::unique_ptr<LuaEnv> env_ = std::make_unique<LuaEnv>();
};

TEST_F(ResourceManagerHelperTest, DefaultExtensionsAreAddedUnlessTheNameEndsInASupportedOne) {
    // a -> a.png; a.jpg keeps its extension; a.JPG is not a supported extension (case-sensitive).
    EXPECT_EQ(LuaText(R"(
        local H, T = native.ResourceManagerHelper, native.AssetType
        return string.format("%d %d %d", H.GetSprite(T.UI, "icon/a").width, H.GetSprite(T.UI, "icon/a.jpg").width,
                             H.GetSprite(T.UI, "icon/a.JPG").width))"),
              "1 2 3");
    // Handles are appended in load order, and the client may already hold others, so the three
    // loads are counted back from the end.
    const auto& handles = AssetsManager::Instance()->GetHandlesList();
    ASSERT_GE(handles.size(), 3u);
    EXPECT_EQ(handles[handles.size() - 3].handle->Address(), "Assets/Build/BuildDepend/UI/icon/a.png");
    EXPECT_EQ(handles.back().handle->Address(), "Assets/Build/BuildDepend/UI/icon/a.JPG.png");
}

TEST_F(ResourceManagerHelperTest, TheTypeTablePicksTheFolderAndCardEffectHasNoSeparator) {
    // Folder and name are simply joined, so the CardEffect prefix gives "Build/Card_Effect" +
    // "Fire" + ".prefab", the file written in SetUp. The returned names have no "(Clone)" suffix:
    // these calls return the templates themselves.
    EXPECT_EQ(LuaText(R"(
        local H, T, D = native.ResourceManagerHelper, native.AssetType, native.ResDefine
        return table.concat({#D.AssetsString, D.GetResAb(T.UI), D.GetResAb(T.CardEffect),
                             D.GetResAb(T.SLGData), H.InstantiateAsset(T.CardEffect, "Fire").name,
                             H.InstantiateAsset(T.UI, "Panel").name}, "|"))"),
              "22|Build/BuildDepend/UI/|Build/Card_Effect|Build/SLG/Map/|Fire|Panel");
    ScopedLogCapture log;
    // A value outside the table gives an empty folder and an error line that names the number.
    EXPECT_EQ(ResDefine::GetResAb(static_cast<AssetType>(99)), "");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no folder for asset type 99"));
}

TEST_F(ResourceManagerHelperTest, TextAndBytesAssets) {
    // A missing text asset yields an empty string, seen between the two bars. The byte string
    // keeps its full length across the embedded zero: 3 bytes, the third being 2.
    EXPECT_EQ(LuaText(R"(
        local H, T = native.ResourceManagerHelper, native.AssetType
        local bytes = H.GetBinaryObject(T.Pb, "msg")
        return H.GetSLGMapData(T.SLGData, "map1.json") .. "|" .. H.GetSLGMapData(T.SLGData, "nothing.json") .. "|" ..
               #bytes .. ":" .. bytes:byte(3))"),
              R"({"w": 3}||3:2)");
    // Missing binary data raises a script error instead of returning something empty, so this
    // chunk bypasses the helper that expects success.
    const LuaResult missing =
        env_->DoString("native.ResourceManagerHelper.GetBinaryObject(native.AssetType.Pb, 'gone')");
    ASSERT_FALSE(missing.ok);
    // The message has the full address, which shows that the folder and the .bytes extension were
    // added before the lookup.
    EXPECT_NE(missing.error.find("no asset Assets/Build/pb/gone.bytes"), std::string::npos) << missing.error;

    // HasAsset asks without loading: a missing asset is an answer, not an error line.
    ScopedLogCapture log;
    EXPECT_EQ(LuaText(R"(
        local H, T = native.ResourceManagerHelper, native.AssetType
        return tostring(H.HasAsset(T.SLGData, "map1.json")) .. "|" .. tostring(H.HasAsset(T.SLGData, "nothing.json")))"),
              "true|false");
    EXPECT_FALSE(log->Contains(LogLevel::Error, "nothing.json")) << log->Text();
}

TEST_F(ResourceManagerHelperTest, AsynchronousLoadsCallTheScriptFunctionOnceInALaterFrame) {
    // Five requests of different kinds are started in one chunk, each adding a line to calls. The
    // single-asset request compares its object with the template, which must differ because it
    // delivers a copy, while the template request delivers the original. The request for a missing
    // sprite still calls back, with nil.
    Lua(R"(
        calls = {}
        local H, T = native.ResourceManagerHelper, native.AssetType
        H.InstantiatePrefabAssetAsync(T.UIPrefab, "Bag", nil, function(objects)
            calls[#calls + 1] = "prefab " .. #objects .. " " .. objects[1].name end)
        H.GetSpriteAysn(T.UI, "icon/a.jpg", function(sprite) calls[#calls + 1] = "sprite " .. sprite.width end)
        H.GetSceneObjectAysn(T.UI, "Panel", function(o) calls[#calls + 1] = "template " .. o.name end)
        H.InstantiateSingleAssetAsync(T.UI, "", "Panel.prefab", function(o)
            calls[#calls + 1] = "copy " .. o.name .. " " .. tostring(o == H.InstantiateAsset(T.UI, "Panel")) end)
        H.GetSpriteAysn(T.UI, "icon/none", function(sprite) calls[#calls + 1] = "none " .. tostring(sprite) end)
        return #calls)");
    EXPECT_EQ(LuaText("return #calls"), "0");  // nothing is called inside the request
    ASSERT_TRUE(client_->RunUntil([&] { return LuaText("return #calls") == "5"; }, 50));
    // Extra frames after the fifth call would bring out a callback that fires twice.
    for (int i = 0; i < 5; ++i) client_->Frame();
    // Sorted, so the expectation does not depend on which load finishes first.
    EXPECT_EQ(LuaText("table.sort(calls) return table.concat(calls, ',')"),
              "copy Panel(Clone) false,none nil,prefab 1 Bag,sprite 2,template Panel");
}

TEST_F(ResourceManagerHelperTest, CreatePanelPlacesTheCopyAndCreateUIItemParentsIt) {
    // The callbacks run inside the request, since the chunk reads their output before it returns.
    // A panel has x, y and scale reset but keeps its z of 7; an item is placed at zero under its
    // parent on all three axes. A panel that cannot be loaded never calls its function, so
    // "called" is absent from the result.
    EXPECT_EQ(LuaText(R"(
        local H = native.ResourceManagerHelper
        local out = {}
        H.CreatePanel("Build/BuildDepend/UI/Panel", function(panel)
            local p, s = panel.transform.localPosition, panel.transform.localScale
            out[#out + 1] = string.format("%s (%g,%g,%g) %g", panel.name, p.x, p.y, p.z, s.x)
        end)
        local parent = native.SceneObject.Create("Parent", "RectTransform")
        parent.transform.localPosition = native.Vector3(100, 0, 0)
        H.CreateUIItem("Build/BuildDepend/UI/Panel", parent.transform, function(item)
            local a = item.transform.anchoredPosition3D
            out[#out + 1] = string.format("%s (%g,%g,%g) %g", item.transform.parent.gameObject.name, a.x, a.y, a.z,
                                          item.transform.localScale.x)
        end)
        H.CreatePanel("Build/BuildDepend/UI/Missing", function() out[#out + 1] = "called" end)
        return table.concat(out, "|"))"),
              "Panel(Clone) (0,0,7) 1|Parent (0,0,0) 1");
    // A nil function is refused with a script error that names the method.
    const LuaResult noFunction =
        env_->DoString("native.ResourceManagerHelper.CreateUIItem('Build/BuildDepend/UI/Panel', nil, nil)");
    ASSERT_FALSE(noFunction.ok);
    EXPECT_NE(noFunction.error.find("CreateUIItem needs a function"), std::string::npos) << noFunction.error;
}

TEST_F(ResourceManagerHelperTest, UnloadAssetsReleasesTheHandleOfTheTypedName) {
    // Loaded as "icon/a" and released as "icon/a.png": both lead to the same address, so the one
    // handle is found.
    Lua("native.ResourceManagerHelper.GetSprite(native.AssetType.UI, 'icon/a')");
    const std::size_t before = AssetsManager::Instance()->GetHandlesList().size();
    Lua("native.ResourceManagerHelper.UnLoadAssets(native.AssetType.UI, 'icon/a.png')");
    EXPECT_EQ(AssetsManager::Instance()->GetHandlesList().size(), before - 1);
}

// These are static helpers on strings, so no fixture or client is needed.
TEST(ResourceManagerHelperNames, SplitsExtensionsAndAffixes) {
    using H = ResourceManagerHelper;
    // The split is at the last slash, unless there is none or it is the first character; then the
    // whole text becomes the path and the asset name is empty. "a/b/c" gives "a/b" and "c", but
    // "/c" stays whole.
    const std::tuple<std::string, std::string, std::string> splits[] = {
        {"a/b/c", "a/b", "c"}, {"c", "c", ""}, {"/c", "/c", ""}, {"a/", "a", ""}};
    for (const auto& [full, path, asset] : splits) {
        const H::DirectoryInfo info(full);
        EXPECT_EQ(info.PathName, path) << full;
        EXPECT_EQ(info.AssetName, asset) << full;
    }
    // Only the ending counts, and case matters: a dot in a directory name ("a.v2/b") or a
    // supported extension followed by another ("a.png.bak") does not qualify.
    const std::pair<std::string, bool> extensions[] = {{"a.png", true},     {"a.PNG", false},
                                                       {"a", false},        {"a.v2/b", false},
                                                       {"x/y.mixer", true}, {"a.png.bak", false}};
    // The path is streamed so that a failing row can be told from the others.
    for (const auto& [path, has] : extensions) EXPECT_EQ(H::HasExtName(path), has) << path;
    EXPECT_EQ(H::SUPPORT_EXT_NAMES.size(), 16u);
    // An empty affix matches any text, and one longer than the text never matches, as the
    // remaining checks show for both ends.
    EXPECT_TRUE(H::CustomStartsWith("abc", ""));
    EXPECT_TRUE(H::CustomStartsWith("abc", "ab"));
    EXPECT_FALSE(H::CustomStartsWith("ab", "abc"));
    EXPECT_FALSE(H::CustomStartsWith("abc", "Ab"));
    EXPECT_TRUE(H::CustomEndsWith("abc", "bc"));
    EXPECT_TRUE(H::CustomEndsWith("abc", ""));
    EXPECT_FALSE(H::CustomEndsWith("bc", "abc"));
}

}  // namespace
}  // namespace tessary
