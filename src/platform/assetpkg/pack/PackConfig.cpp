/*
 * Reads the JSON pack configuration into a PackConfig and checks it before the planner uses it.
 * Load parses the file, resolves paths against the file's own folder, and hands keys, lists, type
 * maps and bundle rules to small readers that return false with an explanation. It fills a local
 * object and moves it to the caller at the very end, so a failed load leaves the caller's
 * configuration unchanged. Default builds a minimal configuration without any file.
 */
#include "platform/assetpkg/pack/PackConfig.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// 16 * 1,048,576 = 16,777,216 bytes. The limit applies to the configuration and also to the
// settings file that ResolveKey may read.
constexpr uint64_t kMaxConfigSize = 16ull << 20;

// A missing key is not an error and leaves `out` untouched. Items are appended as they are read,
// so after a failure `out` may hold the first part of the list.
bool TextList(const json& object, const char* key, std::vector<std::string>& out, std::string& error,
              const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_array()) {
        error = where + ": \"" + key + "\" must be a list of texts";
        return false;
    }
    for (const auto& item : *it) {
        if (!item.is_string()) {
            error = where + ": \"" + key + "\" must be a list of texts";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

bool TypeMap(const json& object, std::map<std::string, std::string>& out, std::string& error,
             const std::string& where) {
    auto it = object.find("types");
    if (it == object.end()) return true;
    if (!it->is_object()) {
        error = where + ": \"types\" must map extensions to asset types";
        return false;
    }
    for (const auto& [ext, type] : it->items()) {
        // ".png" passes, while "png" and a lone "." are refused. The is_string test must come
        // before get, which throws for other kinds of value.
        if (ext.size() < 2 || ext[0] != '.' || !type.is_string() ||
            !IsValidTypeName(type.get<std::string>())) {
            error = where + ": \"types\" entry '" + ext + "' must map \".ext\" to a type name";
            return false;
        }
        // Keys are stored in lower case, so ".PNG" and ".png" share one entry. The JSON object
        // iterates in key order, upper case first, so the value given for ".png" is the one that
        // remains.
        std::string lower = ext;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out[lower] = type.get<std::string>();
    }
    return true;
}

// Shared by the entries of "bundles", which must list folders, and by "defaultBundle", which need
// not. The rule is filled in place and may be half read after a failure; Load then discards it.
bool ReadRule(const json& item, BundleRule& rule, bool needFolders, std::string& error,
              const std::string& where) {
    if (!item.is_object()) {
        error = where + " must be an object";
        return false;
    }
    auto name = item.find("name");
    if (name == item.end() || !name->is_string() || !IsSafeIdentifier(name->get<std::string>())) {
        error = where + " needs a \"name\" of letters, digits, '_', '-' or '.'";
        return false;
    }
    rule.name = name->get<std::string>();
    // From here on messages carry the rule's name as well as its position, as in "bundle rule 0
    // (ui)".
    const std::string at = where + " (" + rule.name + ")";
    if (!TextList(item, "folders", rule.folders, error, at) ||
        !TextList(item, "tags", rule.tags, error, at) ||
        !TextList(item, "dependencies", rule.dependencies, error, at) ||
        !TypeMap(item, rule.types, error, at)) {
        return false;
    }
    if (needFolders && rule.folders.empty()) {
        error = at + " lists no \"folders\"";
        return false;
    }
    // Trailing slashes have to go because the planner expects a '/' right after the prefix:
    // "Assets/UI/" would match no file. It also lets Load recognise "Assets/UI/" and "Assets/UI"
    // as the same folder.
    for (std::string& folder : rule.folders) {
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        if (!IsValidAddress(folder)) {
            error = at + ": folder '" + folder + "' must be a path under Assets/ without '..'";
            return false;
        }
    }
    for (const std::string& tag : rule.tags) {
        if (!IsValidTag(tag)) {
            error = at + ": invalid tag '" + tag + "' (no ';', no surrounding spaces)";
            return false;
        }
    }
    if (auto pack = item.find("pack"); pack != item.end()) {
        // A value that is not a text ends in the same error as an unknown word. When "pack" is
        // absent, the rule keeps its default, Together.
        const std::string mode = pack->is_string() ? pack->get<std::string>() : "";
        if (mode == "together") {
            rule.pack = BundlePackMode::Together;
        } else if (mode == "perFolder") {
            rule.pack = BundlePackMode::PerFolder;
        } else if (mode == "perFile") {
            rule.pack = BundlePackMode::PerFile;
        } else {
            error = at + ": \"pack\" must be \"together\", \"perFolder\" or \"perFile\"";
            return false;
        }
    }
    return true;
}

// A key written directly takes precedence over "scramblingKeyFrom". With neither present the
// function succeeds and leaves `key` as it was; a key from either source must pass the check at
// the end.
bool ResolveKey(const json& doc, const fs::path& folder, std::string& key, std::string& error) {
    if (auto it = doc.find("scramblingKey"); it != doc.end()) {
        if (!it->is_string()) {
            error = "\"scramblingKey\" must be a text";
            return false;
        }
        key = it->get<std::string>();
    } else if (auto from = doc.find("scramblingKeyFrom"); from != doc.end()) {
        // Read the key from the client's settings file so the two cannot drift apart.
        auto file = from->is_object() ? from->find("file") : from->end();
        auto pointer = from->is_object() ? from->find("pointer") : from->end();
        // When "scramblingKeyFrom" is not an object both iterators equal end(), so this one test
        // covers that case too, and the short-circuit keeps end() from being dereferenced.
        if (file == from->end() || !file->is_string() || pointer == from->end() || !pointer->is_string()) {
            error = "\"scramblingKeyFrom\" needs \"file\" and \"pointer\" (a JSON pointer) texts";
            return false;
        }
        // A relative file name is taken from the configuration's folder, not from the working
        // directory; an absolute one replaces that folder.
        const std::string settingsPath = (folder / file->get<std::string>()).lexically_normal().string();
        std::string text;
        if (!ReadFileCapped(settingsPath, kMaxConfigSize, text, error)) return false;
        json settings = json::parse(text, nullptr, false);
        if (settings.is_discarded()) {
            error = settingsPath + " is not valid JSON";
            return false;
        }
        // A malformed pointer and a path that does not exist both throw, and the value of the
        // wrong kind throws as well, so all three cases give one message.
        try {
            const json& value = settings.at(json::json_pointer(pointer->get<std::string>()));
            if (!value.is_string()) throw std::runtime_error("not a text");
            key = value.get<std::string>();
        } catch (const std::exception&) {
            error = settingsPath + " has no text at " + pointer->get<std::string>();
            return false;
        }
    } else {
        return true;
    }
    // The parsed bytes are discarded: parsing serves here as a format check, and the configuration
    // keeps the key as text.
    BundleKeyBytes bytes;
    if (!ParseBundleKey(key, bytes)) {
        error = "the scrambling key must be exactly 4 ASCII letters";
        return false;
    }
    return true;
}

}  // namespace

bool PackConfig::Load(const std::string& path, PackConfig& out, std::string& error) {
    std::string text;
    if (!ReadFileCapped(path, kMaxConfigSize, text, error)) return false;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        error = path + " is not valid JSON: " + e.what();
        return false;
    }
    if (!doc.is_object()) {
        error = path + " must hold a JSON object";
        return false;
    }
    PackConfig config;
    config.path = path;
    // Made absolute first, because a bare file name such as "pack.json" has an empty parent path.
    const fs::path folder = fs::absolute(fs::path(path)).parent_path();
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return false;
    };
    auto name = doc.find("packageName");
    if (name == doc.end() || !name->is_string() || !IsSafeIdentifier(name->get<std::string>())) {
        return fail("\"packageName\" must be letters, digits, '_', '-' or '.'");
    }
    config.packageName = name->get<std::string>();
    std::string sourceRoot = ".";
    if (auto it = doc.find("sourceRoot"); it != doc.end()) {
        if (!it->is_string()) return fail("\"sourceRoot\" must be a text");
        sourceRoot = it->get<std::string>();
    }
    // With the configuration in "/work/game", a sourceRoot of "../art" gives "/work/art". The
    // normalisation works on the text alone and does not check that the folder exists.
    config.sourceRoot = (folder / sourceRoot).lexically_normal().string();
    std::string why;
    if (!ResolveKey(doc, folder, config.scramblingKey, why)) return fail(why);
    if (!TypeMap(doc, config.types, why, "configuration") ||
        !TextList(doc, "exclude", config.exclude, why, "configuration")) {
        return fail(why);
    }
    auto bundles = doc.find("bundles");
    if (bundles != doc.end()) {
        if (!bundles->is_array()) return fail("\"bundles\" must be a list of bundle rules");
        // Folders must be unique over all rules, since the planner picks a rule by its longest
        // matching folder and equal ones would leave the choice to rule order. A folder repeated
        // inside one rule is refused as well.
        std::set<std::string> names, folders;
        for (size_t i = 0; i < bundles->size(); ++i) {
            BundleRule rule;
            if (!ReadRule((*bundles)[i], rule, true, why, "bundle rule " + std::to_string(i)))
                return fail(why);
            if (!names.insert(rule.name).second) return fail("two bundle rules are named " + rule.name);
            for (const auto& f : rule.folders) {
                if (!folders.insert(f).second) return fail("folder " + f + " is in two bundle rules");
            }
            config.bundles.push_back(std::move(rule));
        }
    }
    if (auto it = doc.find("defaultBundle"); it != doc.end()) {
        if (!ReadRule(*it, config.defaultBundle, false, why, "defaultBundle")) return fail(why);
        config.hasDefaultBundle = true;
    }
    if (auto it = doc.find("builtinTags"); it != doc.end()) {
        // The key's presence alone turns builtinAll off, so an empty list means something
        // different from a missing key.
        config.builtinAll = false;
        if (!TextList(doc, "builtinTags", config.builtinTags, why, "configuration")) return fail(why);
    }
    if (auto it = doc.find("extensions"); it != doc.end()) {
        if (!it->is_object()) return fail("\"extensions\" must be an object");
        // Kept as raw JSON; beyond being an object, its content is not checked here.
        config.extensions = *it;
    }
    if (config.bundles.empty() && !config.hasDefaultBundle)
        return fail("no bundle rules and no defaultBundle");
    out = std::move(config);
    return true;
}

// There are no folder rules, so every file the planner accepts falls through to "main". The path,
// source root and scrambling key stay empty; ContentPlanner::Plan takes the source root as a
// separate argument.
PackConfig PackConfig::Default(const std::string& packageName) {
    PackConfig config;
    config.packageName = packageName;
    config.hasDefaultBundle = true;
    config.defaultBundle.name = "main";
    return config;
}

}  // namespace tessary
