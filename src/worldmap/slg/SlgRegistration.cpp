/*
 * Registers the world-map types with the reflection registry once per process: the hex types
 * first, then the two state enums, then the components.
 */
#include "worldmap/slg/SlgRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "worldmap/hex/HexRegistration.h"
#include "worldmap/slg/SLGCameraController.h"
#include "worldmap/slg/SLGEnter.h"
#include "worldmap/slg/SLGInputController.h"
#include "worldmap/slg/SLGPlayer.h"

namespace tessary {

void RegisterSlgTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work below, so a call that comes back here during registration returns at
    // once instead of registering twice.
    registered = true;
    RegisterHexTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<CameraMoveStatus>("CameraMoveStatus")
        .Value("PreFreeMove", CameraMoveStatus::PreFreeMove)
        .Value("FreeMove", CameraMoveStatus::FreeMove)
        .Value("SyncPlayer", CameraMoveStatus::SyncPlayer)
        .Value("QuickToPlayer", CameraMoveStatus::QuickToPlayer)
        .Doc("the world-map camera's states");
    // The numbers behind these names are the ones SLGPlayer's SetState and _curStatus exchange
    // with scripts as an int.
    r.Enum<PlayerStatus>("PlayerStatus")
        .Value("Normal", PlayerStatus::Normal)
        .Value("GoToTarget", PlayerStatus::GoToTarget)
        .Doc("the player token's states");
    RegisterComponent<SLGCameraController>();
    RegisterComponent<SLGInputController>();
    RegisterComponent<SLGPlayer>();
    RegisterComponent<SLGEnter>();
}

}  // namespace tessary
