#include "worldmap/hex/HexMapFileRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/SLGMapData.h"

namespace tessary {

void RegisterHexMapFileTypes() {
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
}

}  // namespace tessary
