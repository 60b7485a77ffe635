/*
 * Registers the network types that scripts use, at most once per process.
 */
#include "net/NetTypes.h"

#include "net/ByteBuffer.h"
#include "net/LuaByteBuffer.h"
#include "net/NetWorkManager.h"
#include "net/SocketEvent.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

void RegisterNetTypes() {
    static bool registered = false;
    if (registered) return;
    // The flag is set first, so a nested call returns at once; it has no lock, so calls must not
    // overlap.
    registered = true;
    ClassRegistry& registry = ClassRegistry::Instance();
    registry.Register<LuaByteBuffer>("LuaByteBuffer");
    registry.Register<ByteBuffer>("ByteBuffer");
    registry.Register<SocketEvent>("SocketEvent");
    RegisterComponent<NetWorkManager>();
}

}  // namespace tessary
