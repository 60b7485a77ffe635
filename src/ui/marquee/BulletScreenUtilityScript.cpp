// How the scripts see BulletScreenUtility (native.BulletScreenUtility). RandomObjectByWeight takes
// any table of key -> weight and answers with one of its keys, so it works on the Lua stack itself.
#include <lua.hpp>

#include <vector>

#include "platform/reflect/ClassBuilder.h"
#include "platform/script/LuaProtected.h"
#include "platform/scene/SceneObject.h"
#include "ui/marquee/BulletScreenUtility.h"

namespace tessary {
namespace {

// Pushes the chosen key (nil for an empty table); weights that are not numbers count as 0.
int RandomObjectByWeight(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    std::vector<float> weights;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        weights.push_back(lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f);
        lua_pop(L, 1);
    }
    const int chosen = BulletScreenUtility::RandomIndexByWeight(weights);
    if (chosen < 0) {
        lua_pushnil(L);
        return 1;
    }
    // The same walk again, in the same order, to the chosen entry.
    int index = 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        lua_pop(L, 1);
        if (index++ == chosen) return 1;  // the key is on top
    }
    lua_pushnil(L);
    return 1;
}

int ScriptRandomObjectByWeight(lua_State* L) { return lua_protected::CatchAll<&RandomObjectByWeight>(L); }

}  // namespace

void BulletScreenUtility::Reflect(ClassBuilder<BulletScreenUtility>& c) {
    c.Doc("Helpers of the bullet screen.");
    c.RawStaticMethod("RandomObjectByWeight", &ScriptRandomObjectByWeight, {{"weights", "table"}}, {"any"})
        .Doc("a key of the table, drawn with the probability of its weight");
    c.StaticMethod("DestroyAllChildren", &BulletScreenUtility::DestroyAllChildren)
        .Args({"obj"})
        .Doc("destroys the object's children, last first");
}

}  // namespace tessary
