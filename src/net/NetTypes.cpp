#include "net/NetTypes.h"

#include "net/NetWorkManager.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

void RegisterNetTypes() { RegisterComponent<NetWorkManager>(); }

}  // namespace tessary
