/*
 * Turns a pack configuration into scrambled bundles, a manifest and a version file in one version
 * folder. Build checks its input, plans the content, lets the steps edit that plan through a
 * PackContext, then packs each bundle while gathering the references between them. A bundle's id
 * is its position in the manifest's list, which ties the plan, the dependency ids and the shipped
 * list together, so the order of plan.bundles must not change once ids are given. The setting copy
 * and the built-in folder come after the version is published and work from the finished manifest.
 */
#include "platform/assetpkg/pack/ContentBuilder.h"

#include <filesystem>
#include <set>

#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/assetpkg/BuildinFileManifest.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/BundleWriter.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PackageManifest.h"
#include "platform/assetpkg/PathRules.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"

namespace tessary {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The limit ReadAsset passes for one source file: 2 GiB, or 2,147,483,648 bytes.
constexpr uint64_t kMaxSourceFile = 2ull << 30;
// Half of the 64 hex digits of a SHA-256, so 128 bits of the hash go into a bundle's file name.
constexpr size_t kHashNameDigits = 32;

// ValidateAsset parses the types listed here, and Build then scans their strings for references. A
// type left out yields no discovered dependencies, so its bundle relies on the planned ones.
bool IsJsonType(const std::string& type) {
    static const std::set<std::string> kJson = {"template", "data",  "material",      "mesh",
                                                "animclip", "mixer", "shadervariants"};
    return kJson.count(type) != 0;
}

bool ReadAsset(const PlannedAsset& asset, std::vector<uint8_t>& bytes, std::string& error) {
    // A generated asset carries its bytes in the plan, so sourcePath is not read for it.
    if (asset.isGenerated) {
        bytes = asset.generated;
        return true;
    }
    std::string text;
    if (!ReadFileCapped(asset.sourcePath, kMaxSourceFile, text, error)) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

// Every string value of a JSON document (references to other assets are strings).
void CollectStrings(const json& value, std::vector<std::string>& out) {
    if (value.is_string()) {
        out.push_back(value.get<std::string>());
    } else if (value.is_structured()) {
        // For an object this visits the values, not the keys: {"a":"x","b":["y",3]} yields x and
        // y.
        for (const auto& item : value) CollectStrings(item, out);
    }
}

// Checks that an asset decodes as its type, so broken content fails the build, not the game.
bool ValidateAsset(const PlannedAsset& asset, const std::vector<uint8_t>& bytes, json* parsed,
                   std::string& error) {
    // parsed is filled for JSON types alone. For other types the caller's null value stays, and
    // CollectStrings finds nothing in it. A type with no registered decoder passes without a
    // decoding check.
    if (IsJsonType(asset.type)) {
        try {
            *parsed = json::parse(bytes.begin(), bytes.end());
        } catch (const json::exception& e) {
            error = asset.address + " is not valid JSON: " + e.what();
            return false;
        }
    }
    if (const AssetDecoder* decoder = AssetTypeRegistry::Default().FindDecoder(asset.type)) {
        std::string payload(bytes.begin(), bytes.end());
        if (!(*decoder)(payload, asset.address, error)) {
            // A decoder may fail without a message, and the caller still needs one that names the
            // asset.
            if (error.empty()) error = asset.address + " cannot be decoded as " + asset.type;
            return false;
        }
    }
    return true;
}

// Size is compared first, because a different size settles the matter without hashing the old
// file. An identical file is left untouched; one that cannot be hashed is written again.
bool WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& sha256,
                    std::string& error) {
    uint64_t size = 0;
    int64_t mtime = 0;
    if (StatFile(path, size, mtime) && size == bytes.size()) {
        uint64_t s = 0;
        uint32_t crc = 0;
        std::string existing;
        if (FileChecksums(path, s, crc, existing, error) && existing == sha256) return true;
    }
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                           error);
}

bool CopyFile(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy " + from + " to " + to + ": " + ec.message();
        return false;
    }
    return true;
}

// File names present in the other version folders of the repository (to report reuse).
std::set<std::string> ExistingBundleNames(const std::string& repository, const std::string& version) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(repository, ec)) {
        // The version being built is skipped, so a forced rebuild does not count its own earlier
        // bundles as reused.
        if (!dir.is_directory(ec) || dir.path().filename() == version) continue;
        for (const auto& file : fs::directory_iterator(dir.path(), ec)) {
            if (file.path().extension() == ".bundle") names.insert(file.path().filename().string());
        }
    }
    return names;
}

}  // namespace

const json& PackContext::Extension(const std::string& name) const {
    // Static, so the reference returned for a missing extension stays valid after the call.
    static const json kNull;
    auto it = config.extensions.find(name);
    return it == config.extensions.end() ? kNull : *it;
}

// Steps run in the order they were added, and a later one sees the plan as the earlier ones left
// it.
void ContentBuilder::AddStep(std::unique_ptr<IPackStep> step) { steps_.push_back(std::move(step)); }

// Stops at the first failure and returns false. Build itself creates nothing before
// EnsureDirectory; a failure while packing can leave bundles in the version folder, but the
// version file has not been written by then.
bool ContentBuilder::Build(const PackConfig& config, const BuildOptions& options, BuildReport& report,
                           std::string& error) {
    report = BuildReport{};
    if (!IsResourceVersionText(options.version)) {
        error = "version '" + options.version +
                "' must be decimal digits, optionally grouped by '-' (for example 2025-03-03-01)";
        return false;
    }
    BundleKeyBytes key;
    if (!ParseBundleKey(config.scramblingKey, key)) {
        error =
            "the configuration needs a scrambling key of 4 ASCII letters (\"scramblingKey\" or "
            "\"scramblingKeyFrom\")";
        return false;
    }
    if (options.repositoryDir.empty()) {
        error = "no repository folder given";
        return false;
    }
    const std::string versionDir = JoinPath(options.repositoryDir, options.version);
    const std::string versionFileName = PackageVersionFile::FileName(config.packageName);
    // The version file is what marks a version as published. A folder left by a build that stopped
    // before writing it can therefore be built again without force.
    if (FileExists(JoinPath(versionDir, versionFileName)) && !options.force) {
        error = "version " + options.version + " of package " + config.packageName +
                " is already published in " + versionDir + " (use --force to replace it)";
        return false;
    }

    // Plan, then let the steps shape it.
    ContentPlan plan;
    if (!ContentPlanner::Plan(config, config.sourceRoot, plan, error)) return false;
    // The context refers to plan instead of copying it, so what the steps add or remove is what
    // gets packed.
    PackContext context{config, plan, {}};
    for (auto& step : steps_) {
        std::string why;
        if (!step->Run(context, why)) {
            error = "pack step " + step->Name() + ": " + why;
            return false;
        }
    }
    for (const auto& [name, bytes] : context.repositoryFiles) {
        // These names are joined to the version folder later, so each must be a plain file name.
        // The version file's own name is refused because these files are written before the
        // manifest, which would publish the version too early.
        if (!IsSafeFileName(name) || name == versionFileName) {
            error = "a pack step wants to write the unsafe repository file name '" + name + "'";
            return false;
        }
    }

    // Address index for dependency discovery: full addresses and unique stems.
    std::map<std::string, std::string> bundleOfAddress;
    // Holds one entry per asset, not per bundle: two assets sharing a stem make the list two long,
    // and the lookup below then treats the stem as ambiguous, even inside one bundle.
    std::map<std::string, std::vector<std::string>> bundlesOfStem;
    for (const auto& bundle : plan.bundles) {
        for (const auto& asset : bundle.assets) {
            bundleOfAddress[asset.address] = bundle.name;
            bundlesOfStem[std::string(AddressStem(asset.address))].push_back(bundle.name);
        }
    }

    if (!EnsureDirectory(versionDir, error)) return false;
    const std::set<std::string> existing = ExistingBundleNames(options.repositoryDir, options.version);
    auto manifest = std::make_shared<PackageManifest>();
    manifest->packageName = config.packageName;
    manifest->packageVersion = options.version;
    std::map<std::string, int> bundleIds;
    for (const auto& bundle : plan.bundles) {
        // Ids are given to the whole list before packing, since a bundle may depend on one that
        // comes later. Bundles a, b and c get 0, 1 and 2. The file name, hash, CRC and size are
        // filled in by the next loop.
        bundleIds[bundle.name] = static_cast<int>(manifest->bundles.size());
        manifest->bundles.push_back(PackageBundle{bundle.name, {}, 0, 0, {}, bundle.tags, {}});
    }

    for (size_t i = 0; i < plan.bundles.size(); ++i) {
        const PlannedBundle& planned = plan.bundles[i];
        // The reference stays valid because the packing loop adds no bundles to the manifest.
        PackageBundle& out = manifest->bundles[i];
        // The set merges planned and discovered dependencies without duplicates and yields them in
        // name order, whatever order the references appear in.
        std::set<std::string> deps(planned.dependencies.begin(), planned.dependencies.end());
        BundleWriter writer;
        for (const PlannedAsset& asset : planned.assets) {
            std::vector<uint8_t> bytes;
            json parsed;
            if (!ReadAsset(asset, bytes, error) || !ValidateAsset(asset, bytes, &parsed, error) ||
                !writer.Add(asset.address, asset.type, bytes, error)) {
                return false;
            }
            std::vector<std::string> strings;
            CollectStrings(parsed, strings);
            for (const std::string& s : strings) {
                std::string target;
                // A full address wins over a stem, and a stem counts only when exactly one asset
                // has it. Of the strings left, those starting with "Assets/" give a warning and
                // the others are taken as ordinary text.
                if (auto a = bundleOfAddress.find(s); a != bundleOfAddress.end()) {
                    target = a->second;
                } else if (auto st = bundlesOfStem.find(s);
                           st != bundlesOfStem.end() && st->second.size() == 1) {
                    target = st->second.front();
                } else if (s.rfind("Assets/", 0) == 0) {
                    report.warnings.push_back(asset.address + " refers to " + s +
                                              ", which is not in the package");
                    continue;
                } else {
                    continue;
                }
                // A reference inside the same bundle needs no dependency, since the bundle holds
                // both assets.
                if (target != planned.name) deps.insert(target);
            }
            manifest->assets.push_back(PackageAsset{asset.address, asset.type, static_cast<int>(i)});
        }
        for (const std::string& dep : deps) {
            auto it = bundleIds.find(dep);
            // Targets discovered in the assets come from the plan itself, so only a planned
            // dependency can be unknown here, for instance one on a bundle that a step removed.
            if (it == bundleIds.end()) {
                error = "bundle " + planned.name + " depends on unknown bundle " + dep;
                return false;
            }
            out.dependIDs.push_back(it->second);
        }
        std::vector<uint8_t> bytes = writer.Finish();
        // Scrambling must come before the hash, CRC and size, so that they describe the bytes on
        // disk. In the other order they would not match the written file.
        XorScramble(bytes.data(), bytes.size(), 0, key);
        out.fileHash = Sha256Hex(bytes.data(), bytes.size());
        out.fileCRC = Crc32(bytes.data(), bytes.size());
        out.fileSize = bytes.size();
        // Equal bytes give equal names in different versions, which the reused flag below relies
        // on. Changed bytes give a new hash and so a new name.
        out.fileName = planned.name + "_" + out.fileHash.substr(0, kHashNameDigits) + ".bundle";
        if (!WriteIfChanged(JoinPath(versionDir, out.fileName), bytes, out.fileHash, error)) return false;
        report.bundles.push_back(BuiltBundle{planned.name, out.fileName, out.fileSize, planned.assets.size(),
                                             existing.count(out.fileName) != 0, false});
        report.totalBytes += out.fileSize;
    }
    // Runs once the bundle and asset lists are complete. A failure here stops the build before the
    // manifest and the version file are written.
    if (!manifest->Finalize(true, error)) return false;

    for (const auto& [name, bytes] : context.repositoryFiles) {
        if (!WriteFileAtomically(JoinPath(versionDir, name),
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             error)) {
            return false;
        }
    }
    // Manifest next, version pointer last: a client never sees a version whose files are missing.
    const std::string manifestText = manifest->ToJsonText();
    PackageVersionFile versionFile;
    versionFile.packageName = config.packageName;
    versionFile.packageVersion = options.version;
    versionFile.manifestFileName = PackageManifest::ManifestFileName(config.packageName, options.version);
    versionFile.manifestSize = manifestText.size();
    versionFile.manifestSha256 = Sha256Hex(manifestText.data(), manifestText.size());
    report.manifestFileName = versionFile.manifestFileName;
    // The || stops at a failed manifest write, so the version file is not written in that case.
    if (!WriteFileAtomically(JoinPath(versionDir, versionFile.manifestFileName), manifestText, error) ||
        !WriteFileAtomically(JoinPath(versionDir, versionFileName), versionFile.ToJsonText(), error)) {
        return false;
    }

    // The version is already published at this point. An error from here on returns false but
    // leaves it in place, so building the same version again needs force.
    if (!options.baseSetting.empty()) {
        std::string text;
        if (!ReadFileCapped(options.baseSetting, 1 << 20, text, error)) return false;
        json setting = json::parse(text, nullptr, false);
        if (setting.is_discarded() || !setting.is_object()) {
            error = options.baseSetting + " is not a JSON object";
            return false;
        }
        // contains is asked first because operator[] on a non-const JSON object would insert a
        // missing key as null.
        const json* android = setting.contains("Android") ? &setting["Android"] : nullptr;
        if (!android || !android->is_object() || !android->contains("res_version")) {
            report.warnings.push_back(options.baseSetting + " has no \"Android\".\"res_version\"");
        } else if ((*android)["res_version"] != options.version) {
            // A mismatch warns without stopping the build. The JSON type counts too: the number 5
            // does not equal the version text "5".
            report.warnings.push_back(options.baseSetting + " names res_version " +
                                      (*android)["res_version"].dump() + ", not the version just built (" +
                                      options.version + ")");
        }
        // Writes the text as it was read, not the parsed value, so the file's formatting and key
        // order are kept.
        if (!WriteFileAtomically(JoinPath(options.repositoryDir, "base_setting.txt"), text, error)) return false;
    }

    if (!options.builtinDir.empty()) {
        const std::string folder =
            JoinPath(JoinPath(options.builtinDir, StreamingAssetsDefine::RootFolderName), config.packageName);
        // Clearing the folder removes bundles shipped by earlier builds that this version no
        // longer has. Other packages have their own folders beside it, which are left alone.
        if (!RemoveTree(folder, error) || !EnsureDirectory(folder, error)) return false;
        std::vector<int> shipped;
        if (config.builtinAll) {
            for (size_t i = 0; i < manifest->bundles.size(); ++i) shipped.push_back(static_cast<int>(i));
        } else {
            shipped = manifest->BundlesWithTags(config.builtinTags);
        }
        BuildinFileManifest list;
        const std::string listPath =
            JoinPath(options.builtinDir, std::string(BuildinFileManifest::kResourceName) + ".asset");
        if (FileExists(listPath)) {
            std::string text;
            BuildinFileManifest previous;
            std::string why;
            json record =
                ReadFileCapped(listPath, 64ull << 20, text, why) ? json::parse(text, nullptr, false) : json();
            if (BuildinFileManifest::FromJson(record, previous, why)) {
                for (auto& e : previous.BuildinFiles) {
                    // Old entries of this package are dropped because the loop below adds the
                    // current ones. With A and B listed and A being built, B's entries are carried
                    // over.
                    if (e.PackageName != config.packageName) list.BuildinFiles.push_back(std::move(e));
                }
            } else {
                // The new list then starts empty, without the entries other packages had, which is
                // why the replacement is reported.
                report.warnings.push_back("replacing unreadable " + listPath + ": " + why);
            }
        }
        for (int id : shipped) {
            const PackageBundle& b = manifest->bundles[static_cast<size_t>(id)];
            if (!CopyFile(JoinPath(versionDir, b.fileName), JoinPath(folder, b.fileName), error))
                return false;
            // The CRC is stored as text, the form StreamingAssetsHelper::FileExists compares.
            list.BuildinFiles.push_back({config.packageName, b.fileName, Crc32Text(b.fileCRC)});
            for (auto& built : report.bundles) {
                if (built.fileName == b.fileName) built.builtin = true;
            }
        }
        // The list is written last, after the files it names have been copied.
        if (!CopyFile(JoinPath(versionDir, versionFile.manifestFileName),
                      JoinPath(folder, versionFile.manifestFileName), error) ||
            !CopyFile(JoinPath(versionDir, versionFileName), JoinPath(folder, versionFileName), error) ||
            !WriteFileAtomically(listPath, list.ToJsonText(), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace tessary
