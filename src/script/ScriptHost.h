#pragma once
// ScriptHost: the one script environment of the process, reachable from every subsystem that runs a
// chunk or calls into the scripts (the game-server connection, the SDK answers, the boot sequence).
// The boot component creates the environment and owns it for the whole process; `Main::env` is
// the same slot under the name the scripts know.
//
//   if (LuaEnv* env = ScriptHost::Get()) env->DoString("Network.OnSocket()", "chunk");
//
// Main thread only.
#include <memory>

#include "platform/script/LuaEnv.h"

namespace tessary {

class ScriptHost {
public:
    // Empty until the boot component has created the environment.
    static inline std::shared_ptr<LuaEnv> env;

    static LuaEnv* Get() { return env.get(); }
};

}  // namespace tessary
