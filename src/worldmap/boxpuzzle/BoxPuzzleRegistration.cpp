/*
 * Registers the puzzle editor's classes for scripts and scenes, once per process. The classes they
 * build on go in first, then the piece enum, the board data and tools, the asset list and last the
 * components. Small wrapper functions stand between scripts and MapTools where a shared pointer
 * has to be checked or a result turned into a return value.
 */
#include "worldmap/boxpuzzle/BoxPuzzleRegistration.h"

#include <nlohmann/json.hpp>

#include "platform/assetpkg/AssetObject.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/serial/SerialTypes.h"
#include "platform/ui/UIRegistration.h"
#include "worldmap/boxpuzzle/BoxAssets.h"
#include "worldmap/boxpuzzle/Cell.h"
#include "worldmap/boxpuzzle/MapData.h"
#include "worldmap/boxpuzzle/MapEditor.h"
#include "worldmap/boxpuzzle/MapTools.h"
#include "worldmap/boxpuzzle/MapUI.h"
#include "worldmap/tiles/TilesRegistration.h"

namespace tessary {

void RegisterBoxPuzzleTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterUIClasses();
    RegisterSerialTypes();
    RegisterTilesTypes();
    using namespace LittleGame;
    ClassRegistry& r = ClassRegistry::Instance();
    // These values are the piece numbers 0 to 6 and not the flags a board cell holds: a goal with
    // a box is 6 here but 516 in CellBits.
    r.Enum<AssetType>("LittleGame.AssetType")
        .Value("_无", AssetType::None)
        .Value("_地面", AssetType::Ground)
        .Value("_墙体", AssetType::Wall)
        .Value("_终点", AssetType::Goal)
        .Value("_箱子", AssetType::Box)
        .Value("_人物", AssetType::Player)
        .Value("_终点_箱子", AssetType::GoalWithBox)
        .Doc("the pieces of the box-pushing puzzle: none, ground, wall, goal, box, player, goal with box");
    r.Register<MapData>("LittleGame.MapData");
    r.Register<MapTools>("LittleGame.MapTools", [](ClassBuilder<MapTools>& c) {
        c.Doc("Cell values to pieces, and the level files of the data folder.");
        c.StaticMethod("GetAssetType", &MapTools::GetAssetType).Args({"value"});
        // A null board gives false without calling Export.
        c.StaticMethod(
             "Export", +[](const std::shared_ptr<MapData>& mapData,
                           const std::string& name) { return mapData && MapTools::Export(*mapData, name); })
            .Args({"mapData", "name"})
            .Doc("saves a board as the level <name> of the data folder");
        c.StaticMethod(
             "Load",
             +[](const std::string& name) -> std::shared_ptr<MapData> {
                 // The board is created here and handed out only after a successful load, so a
                 // script never receives a half-filled one.
                 auto mapData = std::make_shared<MapData>();
                 if (!MapTools::Load(name, *mapData)) return nullptr;
                 return mapData;
             })
            .Args({"name"})
            .Doc("the level <name> of the data folder as a new board, nil when it cannot be read");
        // A null board gives an empty text and no error.
        c.StaticMethod(
             "ToText",
             +[](const std::shared_ptr<MapData>& mapData) {
                 return mapData ? MapTools::ToText(*mapData) : std::string();
             })
            .Args({"mapData"})
            .Doc("a board's level text");
    });
    // The entry type comes before BoxAssets, whose list field is made of it.
    r.Register<BoxAssets::BoxAssetsModel>("LittleGame.BoxAssetsModel");
    r.Register<BoxAssets>("LittleGame.BoxAssets");
    RegisterComponent<Cell>();
    RegisterComponent<MapUI>();
    RegisterComponent<MapEditor>();
}

}  // namespace tessary
