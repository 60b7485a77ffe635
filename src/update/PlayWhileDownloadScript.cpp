// How the scripts see PlayWhileDownload (native.PlayWhileDownload). IsNeedDownload answers with two
// values, `local need, tags = native.PlayWhileDownload.IsNeedDownload("Build/Map/World1.json")`, so it
// works on the Lua stack itself; the other members are plain reflected statics.
#include <lua.hpp>
#include <string>
#include <string_view>

#include "platform/script/LuaProtected.h"
#include "update/PlayWhileDownload.h"

namespace tessary {
namespace {

// Pushes (need, tags or nil) for the location; a Lua status, with the error message pushed when the
// push itself failed. Its C++ objects are gone when it returns, so the caller may raise.
int PushNeedDownload(lua_State* L, std::string_view location) {
    // Named members rather than a structured binding: older compilers cannot capture bindings.
    const auto result = PlayWhileDownload::IsNeedDownload(std::string(location));
    const bool need = result.first;
    const auto& tags = result.second;
    return lua_protected::Protect(L, 0, [&](lua_State* s) {
        lua_pushboolean(s, need ? 1 : 0);
        if (tags.empty()) {
            lua_pushnil(s);
            return;
        }
        lua_createtable(s, static_cast<int>(tags.size()), 0);
        for (std::size_t i = 0; i < tags.size(); ++i) {
            lua_pushlstring(s, tags[i].data(), tags[i].size());
            lua_rawseti(s, -2, static_cast<lua_Integer>(i + 1));
        }
    });
}

int IsNeedDownload(lua_State* L) {
    std::size_t size = 0;
    const char* text = lua_isnoneornil(L, 1) ? "" : luaL_checklstring(L, 1, &size);
    lua_settop(L, 0);
    if (PushNeedDownload(L, std::string_view(text, size)) != LUA_OK) return lua_error(L);
    return 2;
}

int ScriptIsNeedDownload(lua_State* L) { return lua_protected::CatchAll<&IsNeedDownload>(L); }

}  // namespace

void PlayWhileDownload::Reflect(ClassBuilder<PlayWhileDownload>& c) {
    c.Doc("Content the device does not have yet: ask what is missing and fetch tags while playing.");
    c.StaticMethod("IsWifi", &PlayWhileDownload::IsWifi).Doc("whether the device is on a local network");
    c.StaticMethod("GetNetWorkType", &PlayWhileDownload::GetNetWorkType)
        .Doc("0 no network, 1 mobile data, 2 local network (Wi-Fi)");
    c.RawStaticMethod("IsNeedDownload", &ScriptIsNeedDownload, {{"location", "string?"}},
                      {"boolean", "string[]?"})
        .Doc("whether Assets/<location> needs files from the repository, and the tags of its bundle");
    c.StaticMethod("HasDownloadFileOfTag", &PlayWhileDownload::HasDownloadFileOfTag)
        .Args({"tags"})
        .Doc("\"\" when nothing of the tags is missing, else \"<file count>;<total bytes>\"");
    c.StaticMethod("CheckPlayWhileDownload", &PlayWhileDownload::CheckPlayWhileDownload)
        .Args({"inBackground", "tags", "callback", "downOver", "downProgress"})
        .Doc("downloads the missing files of the tags, in the background or behind the update window");
    c.StaticProperty("_downloadInfo", &PlayWhileDownload::_downloadInfo)
        .Doc("the newest download request while it runs (no tags: none)");
}

}  // namespace tessary
