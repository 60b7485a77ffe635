#pragma once
// ScriptReloader: reloads the game's loose Lua modules when their files change (script development
// with tessary-client --lua-dir DIR --watch).
//
// Poll() (between frames) looks at the `.lua` files under the folder (modification time and size;
// then the bytes, so a touched but unchanged file does nothing). For each changed file whose module
// was required (a package.loaded key that names it, "App/Main" or "App.Main"; "share_battle/" files
// as the modules they stand in for):
//   1. the new text is compiled first: a syntax error is logged with its file and line, and the old
//      module stays in package.loaded, untouched;
//   2. the package.loaded entries are dropped and the module is required again (run anew); when that
//      raises, the old module is put back and the error is logged;
//   3. when the new module is a table with an `OnReload` function, it is called with the old module
//      (so a module can carry its state over); an error in it is logged.
// Files of modules nobody required are only remembered. A file that disappears is forgotten.
//
// Main thread only; the environment must outlive the reloader.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/script/LuaFunction.h"

namespace tessary {

class LuaEnv;

class ScriptReloader {
public:
    // `folder`: the root of the loose modules (LuaReader::LuaCodeFolder). The files as they are now
    // are the starting point: only later changes reload.
    ScriptReloader(LuaEnv& env, std::string folder);

    // Reloads the changed modules; returns how many were reloaded.
    int Poll();

    int reloadCount() const { return reloads_; }
    int failureCount() const { return failures_; }

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::size_t hash = 0;
    };
    // Reads the folder's .lua files; `changed` gets the relative paths whose bytes changed.
    void Scan(std::map<std::string, Stamp>& next, std::vector<std::string>* changed);
    bool Reload(const std::string& relative);

    LuaEnv& env_;
    std::string folder_;
    LuaFunction helper_;
    std::map<std::string, Stamp> stamps_;
    int reloads_ = 0;
    int failures_ = 0;
};

}  // namespace tessary
