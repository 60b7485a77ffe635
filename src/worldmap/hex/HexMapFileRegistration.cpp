/*
 * Makes the map-file and authoring types known to the class registry, each under the name given
 * here. All but one are plain records or helpers entered directly; the component takes its own
 * registration call.
 */
#include "worldmap/hex/HexMapFileRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "worldmap/hex/BgMapCellItem.h"
#include "worldmap/hex/BgMapConfig.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexCellMapping.h"
#include "worldmap/hex/SLGMapData.h"

namespace tessary {

void RegisterHexMapFileTypes() {
    // The flag lives as long as the program, so a repeated call returns at once and no type is
    // registered twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<SLGCoordinate>("SLGCoordinate");
    r.Register<SLGCellItem>("SLGCellItem");
    r.Register<SLGGridItem>("SLGGridItem");
    r.Register<SLGGridList>("SLGGridList");
    r.Register<SLGMapData>("SLGMapData");
    r.Register<SLGTools::FileUtils>("SLGTools.FileUtils");
    r.Register<BgMapConfigItem>("BgMapConfigItem");
    r.Register<BgMapConfig>("BgMapConfig");
    r.Register<SLGCellToBgDataItem>("SLGCellToBgDataItem");
    r.Register<SLGCellToBgData>("SLGCellToBgData");
    r.Register<HexCellMapping>("HexCellMapping");
    RegisterComponent<BgMapCellItem>();
}

}  // namespace tessary
