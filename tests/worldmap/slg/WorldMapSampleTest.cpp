// [worldmap/slg] The sample game's world map, end to end: the sample script (App/WorldMap.lua) with
// the content's two templates and the map the content build makes from the sample world's
// description. The map loads, the river is made an obstacle, the path to the castle is found, the
// token walks every leg to the castle and the camera comes back onto it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/events/EventSystem.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/serial/SceneTemplate.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "script/ScriptHost.h"
#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexGrid.h"
#include "worldmap/hex/HexMapDescription.h"
#include "worldmap/hex/SLGMapData.h"
#include "worldmap/slg/SLGEnter.h"
#include "worldmap/slg/SLGPlayer.h"

namespace tessary {
namespace {

// Runs the sample's world map script in a headless world and judges it by what it prints and by
// the scene it leaves. Sample files are read from the source tree, turned into two templates and a
// map text, and handed to Lua as globals. A small loader table defined in the start chunk gives
// them back to the script, whose Start returns the SLGEnter. The test then steps a manual clock
// until the script's last expected message appears, and compares the token with the castle's cell.
std::string ReadSample(const std::string& relative) {
    // A file that cannot be opened yields an empty string here, so the failure shows up only where
    // the text is parsed.
    std::ifstream in(std::string(TESSARY_SOURCE_DIR) + "/sample/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A parse failure is recorded with its message but does not stop the test; the caller must check
// the returned pointer for null before using root().
std::shared_ptr<SceneTemplate> SampleTemplate(const std::string& relative) {
    std::string error;
    auto t = SceneTemplate::Parse(ReadSample(relative), relative, error);
    EXPECT_TRUE(t) << error;
    return t;
}

TEST(WorldMapSampleTest, TheTokenWalksToTheCastleAndTheCameraComesBack) {
    // Declared first and so destroyed last, which keeps the capture in place while the application
    // and the world are torn down.
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope{app};
    auto clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    auto env = std::make_shared<LuaEnv>();
    RegisterModules();
    app.screen().SetSize(1920, 1080);
    ScriptHost::env = env;
    SceneObject* es = world.CreateObject("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
    SceneObject* canvas = world.CreateObjectWith<RectTransform>("UIRoot");
    canvas->SetTag("UITag");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();

    SLGMapData map;
    std::string error;
    ASSERT_TRUE(BuildMapFromDescription(ReadSample("content/Assets/Build/SLG/Map/SampleWorld.hexmap.json"),
                                        map, error))
        << error;
    const auto worldTemplate = SampleTemplate("content/Assets/Build/SLG/WorldMap.prefab");
    const auto inputTemplate = SampleTemplate("content/Assets/Build/BuildDepend/UI/WorldMapInput.prefab");
    ASSERT_TRUE(worldTemplate && inputTemplate);
    // The two shared_ptr locals keep the templates alive while the script works with their roots.
    // All four globals must be set before the chunk below runs, because its loader functions and
    // its load call read them.
    ASSERT_TRUE(env->SetGlobal("worldTemplate", worldTemplate->root()));
    ASSERT_TRUE(env->SetGlobal("inputTemplate", inputTemplate->root()));
    ASSERT_TRUE(env->SetGlobal("mapText", WriteSLGMapData(map)));
    ASSERT_TRUE(env->SetGlobal("scriptText", ReadSample("content/Assets/LuaAssets/App/WorldMap.lua")));
    // The content's loader, as the script reaches it, over the templates and the map made here.
    const LuaResult start = env->DoString(R"(
        printed = {}
        print = function(...) printed[#printed + 1] = table.concat({...}, "\t") end
        native.ResourceManagerHelper = {
            LoadPrefabAsset = function(folder, name)
                return name == "WorldMap.prefab" and worldTemplate or inputTemplate
            end,
            HasAsset = function(type, name) return name == "SampleWorld.json" end,
            GetSLGMapData = function(type, name) return name == "SampleWorld.json" and mapText or "" end,
        }
        enter = load(scriptText, "@App/WorldMap.lua")().Start()
        return enter
    )");
    ASSERT_TRUE(start.ok) << start.error;
    // Whether the script printed a line holding `fragment`.
    auto printed = [&env](const std::string& fragment) {
        // The fragment travels as a global, so it needs no Lua quoting. The plain flag of find
        // matters as well: as a pattern, the parentheses in "(5, 13)" would be a capture and not
        // literal characters.
        env->SetGlobal("fragment", fragment);
        const LuaResult found = env->DoString(
            "for _, line in ipairs(printed) do if line:find(fragment, 1, true) then return true end end "
            "return false");
        return found.ok && found.values.at(0).AsBool();
    };
    auto* enter = start.values.at(0).To<SLGEnter*>().value_or(nullptr);
    ASSERT_NE(enter, nullptr) << log->Text();
    EXPECT_TRUE(printed("WorldMap: loaded 6 blocks of 16 x 16 cells"));
    const HexGrid* block = enter->GetHexGrid(1, 0);
    ASSERT_NE(block, nullptr);
    int obstacles = 0;
    for (const Handle<HexCell>& cell : block->Cells()) obstacles += cell.Get()->IsObstacle() ? 1 : 0;
    EXPECT_EQ(obstacles, 4);  // the river's cells in this block

    const SLGPlayer* token = nullptr;
    // The cap of 600 frames at 0.02 s allows 12 simulated seconds. If the last message never
    // comes, the loop still ends and the expectations below report which stage was not reached.
    for (int i = 0; i < 600 && !printed("the camera is back on the token"); ++i) {
        // The clock and the frame must move by the same step, since the manual clock does not
        // advance by itself.
        clock->Advance(0.02);
        world.RunFrame(0.02);
    }
    EXPECT_TRUE(printed("WorldMap: a path of"));
    EXPECT_TRUE(printed("the token has arrived at the castle (5, 13)"));
    EXPECT_TRUE(printed("WorldMap: the camera is back on the token"));
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << log->Text();
    for (SceneObject* root : world.rootObjects()) {
        if (Transform* t = root->transform()->Find("Token"))
            token = t->sceneObject()->GetComponent<SLGPlayer>();
    }
    ASSERT_NE(token, nullptr);
    // The castle's cell is looked up on block (1, 0) with the same coordinates the script printed.
    const Vector3 castle = block->GetCell(5, 13)->transform()->position();
    EXPECT_NEAR((token->GetPlayerPos() - castle).magnitude(), 0.0f, 1e-3);
    EXPECT_EQ(token->CurStatus(), PlayerStatus::Normal);
    // The static would otherwise keep the script environment alive past this test. The local env
    // still holds it until the end of the scope, where it is released before the world, having
    // been declared later.
    ScriptHost::env.reset();
}

}  // namespace
}  // namespace tessary
