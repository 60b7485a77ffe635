/*
 * Registers the tile board's value types and components for reflection, after the scene classes,
 * and does so once per process: a static flag turns later calls into no-ops.
 */
#include "worldmap/tiles/TilesRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "worldmap/tiles/CenteredGridDrawer.h"
#include "worldmap/tiles/DiamondGridManager.h"
#include "worldmap/tiles/DiamondTile.h"
#include "worldmap/tiles/GridPoint.h"
#include "worldmap/tiles/GuildFightPosition.h"
#include "worldmap/tiles/SquareTile.h"

namespace tessary {

void RegisterTilesTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the registrations run, so a nested call made during them returns at once.
    registered = true;
    RegisterSceneClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<GridPoint>("GridPoint");
    r.Register<SquareTile>("SquareTile");
    r.Register<CenteredGridDrawer::MeshRange>("MeshRange");
    RegisterComponent<CenteredGridDrawer>();
    RegisterComponent<DiamondTile>();
    RegisterComponent<DiamondGridManager>();
    RegisterComponent<GuildFightPosition>();
}

}  // namespace tessary
