// [assetpkg] manifests, version files, address resolution and path rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assetpkg/PackageManifest.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {
namespace {

using nlohmann::json;

// These tests parse package manifests and version files from JSON text, query the result and check
// which inputs are refused. The manifest tests start from one valid sample, which they dump to
// text as it is or after a single edit, so a refusal can be traced to that edit. In the sample the
// bundles form the chain maps, ui, common, which the tag and closure checks follow. The last test
// covers the functions that read version texts and split addresses.
const std::string kSha(64, 'a');

// Returns a new object per call, so edits in one case can't reach the next. The data is chosen for
// the tests: two Login assets differ only in extension, one file name has two dots, the checksums
// mix upper and lower case, and ui names common before common is listed. The shared digest is 64
// hex digits, the length of a SHA-256. Empty lists are written as json::array() because empty
// braces would not give an empty array.
json SampleManifest() {
    return json{
        {"formatVersion", 1},
        {"packageName", "Main"},
        {"packageVersion", "2025-03-03"},
        {"bundles", json::array({
                        {{"name", "ui"},
                         {"fileName", "ui_1.bundle"},
                         {"size", 10},
                         {"crc32", "0000abcd"},
                         {"sha256", kSha},
                         {"tags", {"Base"}},
                         {"dependencies", {"common"}}},
                        {{"name", "common"},
                         {"fileName", "common_1.bundle"},
                         {"size", 5},
                         {"crc32", "DEADBEEF"},
                         {"sha256", kSha},
                         {"tags", json::array()},
                         {"dependencies", json::array()}},
                        {{"name", "maps"},
                         {"fileName", "maps_1.bundle"},
                         {"size", 7},
                         {"crc32", "00000001"},
                         {"sha256", kSha},
                         {"tags", {"map"}},
                         {"dependencies", {"ui"}}},
                    })},
        {"assets", json::array({
                       {{"address", "Assets/UI/Login.prefab"}, {"type", "template"}, {"bundle", "ui"}},
                       {{"address", "Assets/UI/Login.png"}, {"type", "sprite"}, {"bundle", "ui"}},
                       {{"address", "Assets/UI/Shop.prefab"}, {"type", "template"}, {"bundle", "ui"}},
                       {{"address", "Assets/Common/Font.bytes"}, {"type", "bytes"}, {"bundle", "common"}},
                       {{"address", "Assets/Maps/World.v2.txt"}, {"type", "text"}, {"bundle", "maps"}},
                   })},
    };
}

TEST(ManifestTest, ParsesAndRoundTripsThroughItsCanonicalText) {
    std::string error;
    auto manifest = PackageManifest::Parse(SampleManifest().dump(), error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->packageVersion, "2025-03-03");
    // The sample writes this value in upper case, so parsing must accept both cases of hex digits.
    EXPECT_EQ(manifest->bundles[1].fileCRC, 0xdeadbeefu);
    auto again = PackageManifest::Parse(manifest->ToJsonText(), error);
    ASSERT_TRUE(again) << error;
    // The two generated texts are compared with each other, not with the input, whose checksum
    // case and layout may differ from the canonical form.
    EXPECT_EQ(again->ToJsonText(), manifest->ToJsonText());
    EXPECT_EQ(again->assets.size(), 5u);
}

TEST(ManifestTest, ResolvesAddressesWithAndWithoutExtension) {
    std::string error;
    auto manifest = PackageManifest::Parse(SampleManifest().dump(), error);
    ASSERT_TRUE(manifest) << error;
    struct Case {
        const char* address;
        const char* resolved;  // null: error expected
        const char* errorPart;
    };
    // Only the last extension may be left out: World.v2 finds World.v2.txt, but World doesn't. A
    // wrong extension is not ignored, so Shop.png doesn't fall back to Shop.prefab, and letter
    // case matters. The ambiguity message lists .png before .prefab although the sample has them
    // the other way round, so the order of candidates is part of the expectation.
    const Case cases[] = {
        {"Assets/UI/Shop.prefab", "Assets/UI/Shop.prefab", nullptr},
        {"Assets/UI/Shop", "Assets/UI/Shop.prefab", nullptr},
        {"Assets/Maps/World.v2", "Assets/Maps/World.v2.txt", nullptr},
        {"Assets/UI/Login", nullptr, "is ambiguous: Assets/UI/Login.png, Assets/UI/Login.prefab"},
        {"Assets/UI/Shop.png", nullptr, "no asset at address Assets/UI/Shop.png in package Main"},
        {"Assets/ui/shop", nullptr, "no asset"},
        {"Assets/Maps/World", nullptr, "no asset"},
    };
    for (const auto& c : cases) {
        // Clearing the text keeps a message from the previous case from satisfying this one.
        error.clear();
        const PackageAsset* asset = manifest->ResolveAddress(c.address, error);
        if (c.resolved) {
            ASSERT_NE(asset, nullptr) << c.address << ": " << error;
            EXPECT_EQ(asset->address, c.resolved);
        } else {
            EXPECT_EQ(asset, nullptr) << c.address;
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.address << ": " << error;
        }
    }
}

TEST(ManifestTest, TagsSelectBundlesWithTheirDependencies) {
    std::string error;
    auto manifest = PackageManifest::Parse(SampleManifest().dump(), error);
    ASSERT_TRUE(manifest) << error;
    // Turns bundle indices into sorted names, so the checks depend on which bundles were selected
    // and not on the order they were returned in.
    auto names = [&](const std::vector<int>& ids) {
        std::vector<std::string> out;
        for (int id : ids) out.push_back(manifest->bundles[static_cast<size_t>(id)].name);
        std::sort(out.begin(), out.end());
        return out;
    };
    // common has no tags and is selected only because ui depends on it.
    EXPECT_EQ(names(manifest->BundlesWithTags({"Base"})), (std::vector<std::string>{"common", "ui"}));
    // Dependencies are followed through several levels: maps needs ui, and ui needs common. The
    // Base tag on ui doesn't keep it out of a selection by "map".
    EXPECT_EQ(names(manifest->BundlesWithTags({"map"})), (std::vector<std::string>{"common", "maps", "ui"}));
    EXPECT_TRUE(manifest->BundlesWithTags({"nothing"}).empty());
    // The closure contains the starting bundle as well as what it needs.
    EXPECT_EQ(names(manifest->BundleClosure(manifest->FindBundle("maps"))),
              (std::vector<std::string>{"common", "maps", "ui"}));
}

TEST(ManifestTest, RefusesManifestsThatCouldEscapeOrDoNotAddUp) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* errorPart;
    };
    // Each edit breaks one rule and leaves the rest of the sample valid. The expected text names
    // that rule, so a manifest refused for some other reason fails the test.
    const std::vector<Case> cases = {
        {"address with ..", [](json& m) { m["assets"][0]["address"] = "Assets/../../etc/passwd"; },
         "unsafe asset address"},
        {"absolute address", [](json& m) { m["assets"][0]["address"] = "/etc/passwd"; },
         "unsafe asset address"},
        {"address outside Assets", [](json& m) { m["assets"][0]["address"] = "Other/x.txt"; },
         "unsafe asset address"},
        {"file name with folder", [](json& m) { m["bundles"][0]["fileName"] = "../ui.bundle"; },
         "unsafe file name"},
        {"file name ..", [](json& m) { m["bundles"][0]["fileName"] = ".."; }, "unsafe file name"},
        {"bad crc", [](json& m) { m["bundles"][0]["crc32"] = "xyz"; }, "invalid crc32"},
        {"bad sha", [](json& m) { m["bundles"][0]["sha256"] = "00"; }, "invalid sha256"},
        {"negative size", [](json& m) { m["bundles"][0]["size"] = -1; }, "valid size"},
        {"unknown bundle", [](json& m) { m["assets"][0]["bundle"] = "nope"; }, "unknown bundle"},
        {"unknown dependency", [](json& m) { m["bundles"][0]["dependencies"] = {"nope"}; }, "unknown bundle"},
        {"self dependency", [](json& m) { m["bundles"][0]["dependencies"] = {"ui"}; }, "invalid dependency"},
        {"duplicate address", [](json& m) { m["assets"][1]["address"] = "Assets/UI/Login.prefab"; }, "twice"},
        {"duplicate file", [](json& m) { m["bundles"][1]["fileName"] = "ui_1.bundle"; }, "twice"},
        {"tag with ;", [](json& m) { m["bundles"][0]["tags"] = {"a;b"}; }, "invalid tag"},
        {"package path", [](json& m) { m["packageName"] = "../x"; }, "invalid package name"},
        {"version missing", [](json& m) { m.erase("packageVersion"); }, "packageVersion"},
        {"format", [](json& m) { m["formatVersion"] = 2; }, "formatVersion"},
    };
    for (const auto& c : cases) {
        // The edit works on a fresh copy and must come before the dump, as the parser sees only
        // the text.
        json m = SampleManifest();
        c.edit(m);
        std::string error;
        EXPECT_EQ(PackageManifest::Parse(m.dump(), error), nullptr) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    const std::string text = SampleManifest().dump();
    EXPECT_EQ(PackageManifest::Parse(text.substr(0, text.size() / 2), error), nullptr) << "truncated";
    // Spaces alone would fail as JSON too, so the check for "oversized" is what shows that the
    // size limit, exceeded here by one byte, caused the refusal.
    EXPECT_EQ(PackageManifest::Parse(std::string(PackageManifest::kMaxFileSize + 1, ' '), error), nullptr);
    EXPECT_NE(error.find("oversized"), std::string::npos);
}

TEST(ManifestTest, VersionFileRoundTripAndRefusals) {
    PackageVersionFile v{"Main", "20250303", "Main_20250303.manifest", 1234, kSha};
    PackageVersionFile back;
    std::string error;
    ASSERT_TRUE(PackageVersionFile::Parse(v.ToJsonText(), back, error)) << error;
    EXPECT_EQ(back.manifestSize, 1234u);
    // Going back through JSON changes just the file name and keeps the other fields valid, so the
    // path in it is the only reason left to refuse.
    json bad = json::parse(v.ToJsonText());
    bad["manifestFileName"] = "../../x";
    EXPECT_FALSE(PackageVersionFile::Parse(bad.dump(), back, error));
    EXPECT_FALSE(PackageVersionFile::Parse("{", back, error));
}

// The dashes are dropped and the digits read as one number: 2025-03-03-01 becomes 2025030301.
// Empty text, other characters and values too large for the result give -1.
TEST(PathRulesTest, ResourceVersionNumbers) {
    EXPECT_EQ(ResourceVersionNumber("2025-03-03-01"), 2025030301);
    EXPECT_EQ(ResourceVersionNumber("12"), 12);
    EXPECT_EQ(ResourceVersionNumber(""), -1);
    EXPECT_EQ(ResourceVersionNumber("1.2"), -1);
    EXPECT_EQ(ResourceVersionNumber("99999999999999999999"), -1);
    // The numbers compared are 20250304 and 2025331. The missing zero makes the second one digit
    // shorter, so numbers follow calendar order only when the parts have a fixed width.
    EXPECT_GT(ResourceVersionNumber("2025-03-04"), ResourceVersionNumber("2025-3-31"));
    EXPECT_TRUE(IsResourceVersionText("2025-03-03"));
    // A valid text is made of groups of digits joined by single dashes, with no dash at either
    // end. "Simulate", the version a simulated package reports, is therefore not a resource
    // version.
    for (const char* bad : {"", "-1", "1-", "1--2", "1.0", "v1", "Simulate"})
        EXPECT_FALSE(IsResourceVersionText(bad)) << bad;
    EXPECT_EQ(AddressStem("Assets/UI/Login.prefab"), "Assets/UI/Login");
    // A dot in a folder name doesn't start an extension; only the part after the last slash
    // counts.
    EXPECT_EQ(AddressStem("Assets/UI.old/Login"), "Assets/UI.old/Login");
    // The extension keeps its dot and is returned in lower case.
    EXPECT_EQ(AddressExtension("Assets/a/B.PNG"), ".png");
}

}  // namespace
}  // namespace tessary
