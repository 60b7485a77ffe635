/*
 * Gives a registry slot back to Lua at most once, and only while the environment's state is still
 * open.
 */
#include "platform/script/LuaRef.h"

#include <lua.hpp>

namespace tessary::script_detail {

void LuaRef::Release() {
    if (released_) return;
    released_ = true;
    if (link_ && link_->state && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) {
        luaL_unref(link_->state, LUA_REGISTRYINDEX, ref_);
    }
}

}  // namespace tessary::script_detail
