/*
 * Makes the shared slot table again whenever the held one is not valid, so callers get it through
 * Slots().
 */
#include "actors/AnimationRelay.h"

#include "script/ScriptHost.h"

namespace tessary {

LuaTable& AnimationRelay::Slots() {
    if (!slots_.IsValid()) {
        if (LuaEnv* env = ScriptHost::Get())
            slots_ = env->NewTable();
        else
            slots_ = LuaTable();
    }
    return slots_;
}

}  // namespace tessary
