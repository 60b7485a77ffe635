/*
 * Finds the text of a Lua module by name and hands it to the script environment as a chunk. A
 * request first asks which mode applies: bundle mode tries the text asset hook and then decodes
 * the matching repository record, while file mode tries two paths under the code folder. The
 * hooks, the counters and the key index sit in one ReaderState, next to the public LuaCodeFolder.
 * The index is built on the first lookup and then kept, so in bundle mode SetHooks has to run
 * before that lookup: an index built without loadAsset stays empty until Reset.
 */
#include "script/LuaReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/app/Application.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/settings/Settings.h"
#include "script/LuaCodeEncryData.h"
#include "script/LuaCodeEncryDataRepository.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

struct ReaderState {
    LuaReaderHooks hooks;
    bool indexBuilt = false;
    LuaSourceCodeMap index;
    bool warnedNoSource = false;
    LuaReader::SourceCounts counts;
};

// A function-local static is constructed on the first call, so the state does not depend on the
// initialization order of other source files.
ReaderState& State() {
    static ReaderState state;
    return state;
}

std::string ReplaceAll(std::string_view text, char from, char to) {
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

// Lua source text has no token for a byte order mark, so a file saved with one would fail at its
// first character.
void DropUtf8Bom(std::string& text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

// Module names may not climb out of the code folder or name an absolute path.
bool IsSafeModuleName(std::string_view name) {
    if (name.empty()) return false;
    // Matches two dots anywhere, so "a..b" is refused as well as "../x".
    if (name.find("..") != std::string_view::npos) return false;
    // File system calls end a path at the first NUL, so the file opened would differ from the name
    // checked here.
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is the normal way out and does not set bad(); an I/O error
    // while reading does.
    if (in.bad()) return false;
    DropUtf8Bom(text);
    return true;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

// Every file under LuaCodeFolder whose path contains ".lua", in a stable order.
std::vector<std::string> WalkLuaFiles() {
    std::vector<std::string> files;
    const std::string& root = LuaReader::GetLuaCodeFolder();
    std::error_code ec;
    if (root.empty() || !fs::is_directory(fs::path(root), ec)) return files;
    fs::recursive_directory_iterator it(fs::path(root), fs::directory_options::skip_permission_denied, ec);
    // An error from the constructor or from increment ends the loop; the files gathered up to then
    // are still returned, after a warning.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        // Paths are formed as the folder text plus the relative path, so the prefix drop of
        // ConvertFilePathToLuaPath matches character for character.
        std::string path = root + it->path().lexically_relative(fs::path(root)).string();
        // This test is loose: "Main.lua.meta" passes too, and the callers drop it with ends_with.
        if (path.find(".lua") != std::string::npos) files.push_back(std::move(path));
    }
    if (ec) Log::WarningF("LuaReader: listing {0} stopped: {1}", root, ec.message());
    // Directory order is unspecified. Two files can share a key, and the callers let the later one
    // win, so sorting keeps the winner the same on each run: "App.Main.lua" sorts before
    // "App/Main.lua", both give App.Main, and the second is kept.
    std::sort(files.begin(), files.end());
    return files;
}

void BuildIndex(LuaSourceCodeMap& index) {
    if (LuaReader::IsBundleMode()) {
        ReaderState& state = State();
        if (!state.hooks.loadAsset) return;
        std::shared_ptr<const DataAsset> asset =
            state.hooks.loadAsset(LuaReader::LuaAssetsFolder, LuaReader::LuaAssetsName);
        if (!asset) return;
        std::string error;
        std::shared_ptr<LuaCodeEncryDataRepository> repository =
            LuaCodeEncryDataRepository::FromAsset(*asset, error);
        if (!repository) {
            Log::ErrorF("LuaReader: {0}: {1}", LuaReader::LuaAssetsName, error);
            return;
        }
        for (const auto& record : repository->LuaCodeEncryDatas) {
            // The index shares ownership of the records, which therefore outlive the local
            // repository. A repeated key keeps the last record.
            if (record) index[record->FunctionKey] = record;
        }
        return;
    }
    for (const std::string& path : WalkLuaFiles()) {
        if (!path.ends_with(LuaReader::LuaSourceCodeFileExt) || !FileExists(path)) continue;
        std::string text;
        // The text is read just to prove the file readable and is then dropped; a file-mode record
        // carries its key alone, and loading reads the file again.
        if (!ReadWholeFile(path, text)) {
            Log::WarningF("LuaReader: cannot read {0}", path);
            continue;
        }
        std::string key = LuaReader::ConvertFilePathToLuaPath(path);
        // A file named just ".lua" in the root has an empty key, which VerifyLuaFunction could not
        // find.
        if (key.empty()) continue;
        auto record = std::make_shared<LuaCodeEncryData>();
        record->FunctionKey = key;
        index[std::move(key)] = std::move(record);
    }
}

// Tells whether a missing module should go unlogged. The slashes around the folder name make it
// match a whole path component, and the empty check keeps an unset folder from turning into a
// search for "//".
bool IsSilentPath(const std::string& path) {
    if (path.find("/perf/") != std::string::npos) return true;
    const std::string support = Settings::Current().GetString("/scripts/supportFolder");
    return !support.empty() && path.find("/" + support + "/") != std::string::npos;
}

// Bundle mode: a module that ships only in the repository (no plain text asset) is decoded from it.
std::optional<std::string> ReadFromRepository(std::string_view filepath) {
    // Records are keyed by the dotted form, so the slashed name from the caller is turned back:
    // App/Main becomes App.Main.
    const std::string key = ReplaceAll(filepath, '/', '.');
    const LuaSourceCodeMap& index = LuaReader::LuaSourceCodeDict();
    auto it = index.find(key);
    if (it == index.end() || !it->second) return std::nullopt;
    std::string text;
    std::string error;
    // A record that fails to decode is logged and then treated like an absent module.
    if (!it->second->TryGetLuaCode(text, error)) {
        Log::Error(error);
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<LuaChunk> LuaReader::RepositoryLoader(std::string_view moduleName) {
    std::string fullpath;
    std::optional<std::string> text = GetLuaSourceCode(moduleName, fullpath);
    if (!text) return std::nullopt;
    LuaChunk chunk;
    chunk.bytes = std::move(*text);
    // File mode fills fullpath with the path used. In bundle mode it is empty on success, so the
    // chunk takes the slashed module name instead.
    chunk.fileName = fullpath.empty() ? ReplaceAll(moduleName, '.', '/') : std::move(fullpath);
    return chunk;
}

std::optional<std::string> LuaReader::GetLuaSourceCode(std::string_view filepath, std::string& fullpath) {
    SourceCounts& counts = State().counts;
    if (!IsBundleMode()) {
        std::optional<std::string> text = ReadLuaSourceCodeFromFileDirectly(filepath, fullpath);
        if (text) ++counts.files;
        return text;
    }
    std::optional<std::string> text = ReadLuaSourceCodeFromBundle(filepath, fullpath);
    if (text) {
        ++counts.textAssets;
        return text;
    }
    if (std::optional<std::string> decoded = ReadFromRepository(ReplaceAll(filepath, '.', '/'))) {
        // The failed asset lookup left the name it searched for in fullpath; clearing it makes
        // both bundle sources report success the same way.
        fullpath.clear();
        ++counts.repository;
        return decoded;
    }
    return std::nullopt;
}

LuaReader::SourceCounts LuaReader::Counts() { return State().counts; }

std::optional<std::string> LuaReader::ReadLuaSourceCodeFromBundle(std::string_view key,
                                                                  std::string& fullPath) {
    const std::string name = ReplaceAll(key, '.', '/');
    ReaderState& state = State();
    std::shared_ptr<const TextAsset> asset;
    if (state.hooks.loadLuaAsset) {
        asset = state.hooks.loadLuaAsset(LuaAssetsFolder, name);
    } else if (!state.warnedNoSource) {
        // The flag limits this message to one until SetHooks or Reset clears it, since each module
        // request passes here.
        state.warnedNoSource = true;
        Log::Error("LuaReader: bundle mode has no asset source; bind one with LuaReader::SetHooks");
    }
    // fullPath is left untouched on success; it is set just when no asset was found.
    if (asset) return asset->Text();
    fullPath = name;
    return std::nullopt;
}

std::optional<std::string> LuaReader::ReadLuaSourceCodeFromFileDirectly(std::string_view name,
                                                                        std::string& fullPath) {
    if (!IsSafeModuleName(name)) {
        Log::ErrorF("LuaReader: refused module name '{0}' (no '..' or absolute paths)", name);
        fullPath.clear();
        return std::nullopt;
    }
    std::string path = ConvertLuaPathToFilePath(name);
    if (!FileExists(path)) {
        // The shared folder is a fallback, so a file directly under the code folder hides one of
        // the same name in share_battle.
        path = ConvertLuaPathToFilePath(LuaShareBattleExt + std::string(name));
        if (!FileExists(path)) {
            // path is now the fallback path, for example ".../share_battle/perf/Probe.lua", which
            // the "/perf/" test still matches.
            if (!IsSilentPath(path)) Log::ErrorF("找不到Lua文件<{0}>", path);
            fullPath = std::move(path);
            return std::nullopt;
        }
    }
    std::string text;
    // A missing file returns nothing, so other searchers can try; a file that exists but cannot be
    // read throws, so it is not mistaken for a missing one.
    if (!ReadWholeFile(path, text)) throw std::runtime_error("cannot read Lua file " + path);
    fullPath = std::move(path);
    return text;
}

std::string LuaReader::ConvertLuaPathToFilePath(std::string_view name) {
    return GetLuaCodeFolder() + ReplaceAll(name, '.', '/') + LuaSourceCodeFileExt;
}

// Cuts the folder off by length without comparing it, so path must start with GetLuaCodeFolder()
// exactly. With "/g/LuaCode/" (11 characters), "/g/LuaCode/App/Main.lua" leaves "App/Main.lua";
// the dot at 8 lies after the slash at 3, so the extension goes and "App.Main" remains.
std::string LuaReader::ConvertFilePathToLuaPath(std::string_view path) {
    const std::size_t prefix = GetLuaCodeFolder().size();
    if (path.size() <= prefix) return {};
    std::string rest(path.substr(prefix));
    const std::size_t dot = rest.find_last_of('.');
    const std::size_t slash = rest.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) rest.erase(dot);
    std::replace(rest.begin(), rest.end(), '/', '.');
    std::replace(rest.begin(), rest.end(), '\\', '.');
    return rest;
}

bool LuaReader::VerifyLuaFunction(std::string_view key) {
    if (key.empty()) return false;
    const LuaSourceCodeMap& index = LuaSourceCodeDict();
    return index.find(key) != index.end();
}

const LuaSourceCodeMap& LuaReader::LuaSourceCodeDict() {
    ReaderState& state = State();
    if (!state.indexBuilt) {
        // Set before the build, so a lookup made during it does not start a second one, and a
        // build that found nothing is not repeated before Reset.
        state.indexBuilt = true;
        BuildIndex(state.index);
    }
    return state.index;
}

void LuaReader::CollectLuaSourceFiles(std::map<std::string, std::string>& texts,
                                      std::map<std::string, std::string>& paths) {
    for (const std::string& path : WalkLuaFiles()) {
        if (!path.ends_with(LuaSourceCodeFileExt) || !FileExists(path)) continue;
        std::string text;
        if (!ReadWholeFile(path, text)) {
            Log::WarningF("LuaReader: cannot read {0}", path);
            continue;
        }
        std::string key = ConvertFilePathToLuaPath(path);
        if (key.empty()) continue;
        texts[key] = std::move(text);
        paths[key] = path;
    }
}

LuaReader::DecodeReport LuaReader::DecodeRepository() {
    DecodeReport report;
    for (const auto& [key, record] : LuaSourceCodeDict()) {
        // A record without data still counts if it was decoded or failed earlier, so a second call
        // reports it again.
        if (!record || (record->_Datas.empty() && !record->IsDecoded() && !record->HasDecodeError())) {
            continue;  // file-mode entries carry no text
        }
        std::string text;
        std::string error;
        if (record->TryGetLuaCode(text, error)) {
            ++report.decoded;
        } else {
            ++report.failed;
            Log::Error(error);
        }
    }
    return report;
}

const std::string& LuaReader::GetLuaCodeFolder() {
    if (LuaCodeFolder.empty()) {
        LuaCodeFolder = Application::Current().dataPath() + "/LuaCode/";
    } else if (LuaCodeFolder.back() != '/' && LuaCodeFolder.back() != '\\') {
        // Callers append relative paths directly and cut by this length; without the separator
        // "/g/LuaCode" would yield "/g/LuaCodeApp/Main.lua".
        LuaCodeFolder += '/';
    }
    return LuaCodeFolder;
}

bool LuaReader::IsBundleMode() {
    const ReaderState& state = State();
    // The hook is asked on each call, whereas the index keeps the mode it was built in.
    return state.hooks.assetbundleMode ? state.hooks.assetbundleMode() : true;
}

void LuaReader::SetHooks(LuaReaderHooks hooks) {
    State().hooks = std::move(hooks);
    State().warnedNoSource = false;
}

// The hooks stay bound. A folder set by the client is forgotten too and must be set again before
// the next use, or the default applies.
void LuaReader::Reset() {
    ReaderState& state = State();
    state.indexBuilt = false;
    state.index.clear();
    state.warnedNoSource = false;
    state.counts = {};
    LuaCodeFolder.clear();
}

}  // namespace tessary
