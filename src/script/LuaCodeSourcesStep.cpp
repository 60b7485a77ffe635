/*
 * Packs the Lua scripts of a content plan into one generated repository asset. Run reads its
 * settings, gathers the script texts by module key, has BuildRepository encipher them, and only
 * then changes the plan. Failures up to that point therefore leave the planned assets untouched.
 * The helpers return false with a bare message, and Run puts the name of the configuration section
 * in front.
 */
#include "script/LuaCodeSourcesStep.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "script/LuaCodeEncryData.h"
#include "script/LuaReader.h"
#include "script/TextEncoding.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kMaxSettingsFile = 4u << 20;

bool ReadFile(const std::string& path, std::size_t limit, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // The whole file is read before its size is compared, so an oversized file gives the same
    // error as an unreadable one.
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || text.size() > limit) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// The pass string from "pass" or from "passFrom" (a JSON pointer into a file beside the configuration).
bool ResolvePass(const PackContext& context, const json& settings, std::string& pass, std::string& error) {
    // "pass" wins when both settings are present; "passFrom" is then not even checked.
    if (auto it = settings.find("pass"); it != settings.end()) {
        if (!it->is_string()) {
            error = "\"pass\" must be a text";
            return false;
        }
        pass = it->get<std::string>();
    } else if (auto from = settings.find("passFrom"); from != settings.end()) {
        // When "passFrom" is not an object, both iterators are set to end(), so the one test below
        // also covers a wrong type.
        auto file = from->is_object() ? from->find("file") : from->end();
        auto pointer = from->is_object() ? from->find("pointer") : from->end();
        if (file == from->end() || !file->is_string() || pointer == from->end() || !pointer->is_string()) {
            error = "\"passFrom\" needs \"file\" and \"pointer\" (a JSON pointer) texts";
            return false;
        }
        // The file is looked up relative to the configuration, not the working directory:
        // "proj/pack.json" with "scenes/settings.json" gives "proj/scenes/settings.json".
        const fs::path folder =
            context.config.path.empty() ? fs::path(".") : fs::path(context.config.path).parent_path();
        const std::string path = (folder / file->get<std::string>()).lexically_normal().string();
        std::string text;
        if (!ReadFile(path, kMaxSettingsFile, text, error)) return false;
        // With exceptions turned off, a syntax error comes back as a discarded value.
        const json document = json::parse(text, nullptr, false);
        if (document.is_discarded()) {
            error = path + " is not valid JSON";
            return false;
        }
        try {
            const json& value = document.at(json::json_pointer(pointer->get<std::string>()));
            // Throwing here sends a value of the wrong type to the same handler as a malformed
            // pointer or a missing member, so all three share one message.
            if (!value.is_string()) throw std::out_of_range("not a text");
            pass = value.get<std::string>();
        } catch (const std::exception&) {
            error = path + " has no text at " + pointer->get<std::string>();
            return false;
        }
    } else {
        error = "no pass string: set \"pass\" or \"passFrom\"";
        return false;
    }
    // The pass string is a secret: errors name where it comes from, never its value.
    if (!text_encoding::IsValidUtf8(pass)) {
        error = "the pass string is not valid UTF-8";
        return false;
    }
    std::vector<std::uint8_t> units;
    std::string problem;
    text_encoding::Utf8ToUtf16Le(pass, units, problem);
    // The length is measured in UTF-16LE bytes: 16 units of 2 bytes make 32. A character outside
    // the basic plane takes two units and so counts twice.
    if (units.size() != 32) {
        error = "the pass string must have 16 characters";
        return false;
    }
    return true;
}

template <class T>
bool Optional(const json& settings, const char* name, T& value, std::string& error) {
    auto it = settings.find(name);
    // An absent setting leaves value alone, which is how the defaults set in Run survive.
    if (it == settings.end()) return true;
    try {
        value = it->get<T>();
        return true;
    } catch (const json::exception&) {
        error = std::string("\"") + name + "\" has the wrong type";
        return false;
    }
}

void DropUtf8Bom(std::string& text) {
    // Left in place, the mark would be enciphered as the first character of the module. Only the
    // repository copy loses it; the planned text asset is not edited.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

}  // namespace

// Needs an address that starts with folder and a slash and ends with the script extension, as
// isScript ensures in Run. For "Assets/LuaAssets/App/Main.lua" the folder has 16 characters, so
// the cut at 17 leaves "App/Main.lua", then "App/Main", then "App.Main".
std::string LuaCodeSourcesStep::ModuleKey(std::string_view address, std::string_view folder) {
    std::string rest(address.substr(folder.size() + 1));
    rest.resize(rest.size() - LuaReader::LuaSourceCodeFileExt.size());
    std::replace(rest.begin(), rest.end(), '/', '.');
    return rest;
}

LuaCodeEncryDataRepository LuaCodeSourcesStep::BuildRepository(
    const std::vector<std::pair<std::string, std::string>>& modules, std::string_view pass,
    std::string note) {
    LuaCodeEncryDataRepository repository;
    repository.Note = std::move(note);
    repository.LuaCodeEncryDatas.reserve(modules.size());
    for (const auto& [key, text] : modules) {
        repository.LuaCodeEncryDatas.push_back(
            std::make_shared<LuaCodeEncryData>(LuaCodeEncryData::Encode(key, text, pass)));
    }
    return repository;
}

bool LuaCodeSourcesStep::Run(PackContext& context, std::string& error) {
    const json& settings = context.Extension(kName);
    if (settings.is_null()) return true;
    const std::string where = "extensions." + kName + ": ";
    if (!settings.is_object()) {
        error = where + "must be an object";
        return false;
    }
    std::string pass;
    // The client looks for scripts and the repository in this one folder.
    const std::string folder = "Assets/" + LuaReader::LuaAssetsFolder;
    std::string bundleName;
    std::vector<std::string> tags = {"Base"};
    bool textAssets = true;
    std::string note;
    // The chain stops at the first failure, so error holds the message of the setting that caused
    // it.
    if (!ResolvePass(context, settings, pass, error) || !Optional(settings, "bundle", bundleName, error) ||
        !Optional(settings, "tags", tags, error) || !Optional(settings, "textAssets", textAssets, error) ||
        !Optional(settings, "note", note, error)) {
        error = where + error;
        return false;
    }
    const std::string prefix = folder + "/";
    const std::string repositoryAddress = prefix + LuaReader::LuaAssetsName;
    const auto isScript = [&](const PlannedAsset& a) {
        // The size test shuts out a file named only ".lua", whose module key would be empty.
        return a.address.starts_with(prefix) && a.address.ends_with(LuaReader::LuaSourceCodeFileExt) &&
               a.address.size() > prefix.size() + LuaReader::LuaSourceCodeFileExt.size();
    };

    // Key -> (address, text), sorted by key so the repository is the same for the same sources.
    std::map<std::string, std::pair<std::string, std::string>> modules;
    for (const PlannedBundle& bundle : context.plan.bundles) {
        for (const PlannedAsset& asset : bundle.assets) {
            if (!isScript(asset)) continue;
            // Without a configured bundle, the first script met in plan order decides where the
            // repository goes.
            if (bundleName.empty()) bundleName = bundle.name;
            std::string text;
            if (asset.isGenerated) {
                // A generated asset has no source file to read; its bytes are already in the plan.
                text.assign(asset.generated.begin(), asset.generated.end());
            } else if (!ReadFile(asset.sourcePath, LuaCodeEncryData::kMaxDecompressedBytes / 2, text,
                                 error)) {
                error = where + error;
                return false;
            }
            DropUtf8Bom(text);
            if (!text_encoding::IsValidUtf8(text)) {
                error = where + asset.address + " is not valid UTF-8";
                return false;
            }
            std::string key = ModuleKey(asset.address, folder);
            // Different paths can share a key: "App/Main.lua" and "App.Main.lua" both give
            // "App.Main". That is an error, since one module would hide the other.
            auto [it, added] = modules.emplace(key, std::make_pair(asset.address, std::move(text)));
            if (!added) {
                error =
                    where + asset.address + " and " + it->second.first + " have the same module key " + key;
                return false;
            }
        }
    }
    if (bundleName.empty()) bundleName = "lua";

    std::vector<std::pair<std::string, std::string>> records;
    records.reserve(modules.size());
    for (auto& [key, entry] : modules) records.emplace_back(key, std::move(entry.second));
    std::string content;
    try {
        // Everything that can throw while enciphering or dumping happens here, before the plan is
        // touched.
        content = BuildRepository(records, pass, note).ToJson().dump(1, '\t');
    } catch (const std::exception& e) {
        error = where + e.what();
        return false;
    }
    // A stale repository in the source tree is replaced by the generated one.
    context.plan.RemoveAssetsIf([&](const PlannedAsset& a) {
        return a.address == repositoryAddress || (!textAssets && isScript(a));
    });
    // This also runs when no script was found, which gives a repository with an empty list.
    return context.plan.AddGeneratedAsset(bundleName, tags, repositoryAddress, "data",
                                          std::vector<uint8_t>(content.begin(), content.end()), error);
}

}  // namespace tessary
