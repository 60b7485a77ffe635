#include "net/NetTypes.h"

#include "net/NetWorkManager.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

void RegisterNetTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterComponent<NetWorkManager>();
}

}  // namespace tessary
