/*
 * Finds edited Lua files by comparing stamps and swaps the matching modules inside the running
 * environment. The constructor compiles a Lua helper and takes the first set of stamps; after that
 * each Poll() scans again, replaces the stamps and hands the changed paths to Reload. Reload turns
 * a path into a module key, lets the helper do the swap, and maps its one-string answer to a log
 * line and the two counters.
 */
#include "script/ScriptReloader.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/log/Log.h"
#include "platform/script/LuaEnv.h"
#include "script/LuaReader.h"

namespace tessary {
namespace fs = std::filesystem;
namespace {

// The reload itself runs in Lua, under the environment's protected call: package.loaded is a plain
// script table, and a module that raises while running must not unwind native frames.
// Returns "reloaded", "unused" (never required), or "syntax:", "error:" or "hook:" and a message.
constexpr const char* kReloadHelper = R"lua(
local loaded = package.loaded
return function(dotted, text, chunkname)
  local compiled, err = load(text, "=" .. chunkname, "t")
  if not compiled then return "syntax:" .. tostring(err) end
  local keys = {}
  for k in pairs(loaded) do
    if type(k) == "string" and (k:gsub("/", ".")) == dotted then keys[#keys + 1] = k end
  end
  if #keys == 0 then return "unused" end
  table.sort(keys)
  local old = {}
  for _, k in ipairs(keys) do old[k] = loaded[k]; loaded[k] = nil end
  local ok, result = pcall(require, keys[1])
  if not ok then
    for k, v in pairs(old) do loaded[k] = v end
    return "error:" .. tostring(result)
  end
  local module = loaded[keys[1]]
  for i = 2, #keys do loaded[keys[i]] = module end
  if type(module) == "table" and type(module.OnReload) == "function" then
    local hookOk, hookErr = pcall(module.OnReload, old[keys[1]])
    if not hookOk then return "hook:" .. tostring(hookErr) end
  end
  return "reloaded"
end
)lua";

// The suffix is cut without a check because Scan admits only paths with that extension.
// "App/Main.lua" becomes "App.Main", the dotted form to which the helper also brings the
// package.loaded keys before it compares them.
std::string ModuleKey(const std::string& relative) {
    std::string name = relative.substr(0, relative.size() - LuaReader::LuaSourceCodeFileExt.size());
    if (name.starts_with(LuaReader::LuaShareBattleExt)) name.erase(0, LuaReader::LuaShareBattleExt.size());
    for (char& c : name) {
        if (c == '/') c = '.';
    }
    return name;
}

bool ReadWhole(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

ScriptReloader::ScriptReloader(LuaEnv& env, std::string folder) : env_(env), folder_(std::move(folder)) {
    // The chunk's return value is the reload function itself. If it cannot be obtained, helper_
    // stays invalid and later reloads are counted as failures.
    const LuaResult made = env_.DoString(kReloadHelper, "script reload");
    if (made.ok && !made.values.empty()) helper_ = made.values[0].AsFunction();
    // With no list to fill, this pass just records the baseline. stamps_ is still empty, so no
    // file is skipped as unchanged and each one is hashed.
    Scan(stamps_, nullptr);
}

void ScriptReloader::Scan(std::map<std::string, Stamp>& next, std::vector<std::string>* changed) {
    std::error_code ec;
    const fs::path root(folder_);
    // The error_code overloads keep a missing folder from throwing; the loop is then not entered.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code fileEc;
        if (!entry.is_regular_file(fileEc) || entry.path().extension() != LuaReader::LuaSourceCodeFileExt)
            continue;
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        Stamp stamp{entry.last_write_time(fileEc), entry.file_size(fileEc), 0};
        if (fileEc) continue;
        const auto before = stamps_.find(relative);
        // Equal time and size carry the old stamp over, hash included, without opening the file.
        if (before != stamps_.end() && before->second.time == stamp.time &&
            before->second.size == stamp.size) {
            next[relative] = before->second;
            continue;
        }
        std::string text;
        if (!ReadWhole(entry.path(), text)) continue;
        stamp.hash = std::hash<std::string>{}(text);
        // A file saved again with identical bytes gets its new time stored but is not reported.
        if (changed && before != stamps_.end() && before->second.hash != stamp.hash)
            changed->push_back(relative);
        // A file that appeared after the start has no module yet to replace; remember it.
        next[relative] = stamp;
    }
}

int ScriptReloader::Poll() {
    std::map<std::string, Stamp> next;
    std::vector<std::string> changed;
    Scan(next, &changed);
    // Stored before the reloads run, so a broken edit is tried and logged once, and not again
    // until the file changes.
    stamps_ = std::move(next);
    int reloaded = 0;
    for (const std::string& relative : changed) {
        if (Reload(relative)) ++reloaded;
    }
    return reloaded;
}

bool ScriptReloader::Reload(const std::string& relative) {
    const fs::path path = fs::path(folder_) / relative;
    std::string text;
    if (!ReadWhole(path, text)) return false;
    const std::string shown = path.generic_string();
    const std::string key = ModuleKey(relative);
    // The text sent here serves the helper's syntax check; the module itself is loaded by require.
    // The path goes along as the chunk name, so Lua's messages point to the file.
    const std::optional<std::string> answer =
        helper_.IsValid() ? helper_.Call<std::string>(key, text, shown) : std::nullopt;
    if (!answer) {
        ++failures_;
        Log::ErrorF("script reload: {0} could not be reloaded", shown);
        return false;
    }
    // The first colon alone separates status from message, since Lua messages contain colons too:
    // "syntax:App/Main.lua:3: ..." splits into "syntax" and "App/Main.lua:3: ...". An answer
    // without a colon is all status.
    const std::size_t colon = answer->find(':');
    const std::string status = answer->substr(0, colon);
    const std::string message = colon == std::string::npos ? std::string() : answer->substr(colon + 1);
    if (status == "unused") return false;
    if (status == "syntax") {
        ++failures_;
        Log::ErrorF("script reload: {0}: the old module {1} stays", message, key);
        return false;
    }
    if (status == "error") {
        ++failures_;
        Log::ErrorF("script reload: {0} raised while running, the old module {1} stays: {2}", shown, key,
                    message);
        return false;
    }
    // A failing hook still counts as a reload, because the new module is already in package.loaded
    // by then.
    ++reloads_;
    if (status == "hook") {
        Log::ErrorF("script reload: {0}.OnReload raised: {1}", key, message);
    } else {
        Log::InfoF("script reload: reloaded {0} ({1})", key, shown);
    }
    return true;
}

}  // namespace tessary
