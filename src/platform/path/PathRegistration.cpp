/*
 * Registers the path and mover components with reflection on the first call; a static flag makes
 * later calls return.
 */
#include "platform/path/PathRegistration.h"

#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

void RegisterPathTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterComponent<WaypointPath>();
    RegisterComponent<WaypointMover>();
}

}  // namespace tessary
