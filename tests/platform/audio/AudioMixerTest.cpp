// [audio] mixers: the group tree, sub-path matching, the ".mixer" file and its asset decoder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioRegistration.h"

namespace tessary {
namespace {

// Master
// ├─ Bgm
// │  ├─ Loud
// │  └─ Bgm        (a name repeated deeper down)
// ├─ Bgm2
// └─ Effects
//    └─ Loud
std::shared_ptr<AudioMixer> SampleMixer() {
    // The inner "Bgm" is added last, after "Bgm2" and "Effects", yet the expected lists place
    // Master/Bgm/Bgm before Master/Bgm2. That shows the search follows the tree and not the order
    // of creation.
    auto mixer = AudioMixer::Create("Main");
    auto master = mixer->masterGroup();
    auto bgm = mixer->AddGroup(*master, "Bgm");
    mixer->AddGroup(*bgm, "Loud");
    mixer->AddGroup(*master, "Bgm2");
    auto effects = mixer->AddGroup(*master, "Effects");
    mixer->AddGroup(*effects, "Loud");
    mixer->AddGroup(*bgm, "Bgm");
    return mixer;
}

// Joins the paths with one space, in the order given. An empty list gives an empty text, which is
// how the cases below spell "no match". The result stays readable only while no group name in a
// test contains a space.
std::string Paths(const std::vector<std::shared_ptr<AudioMixerGroup>>& groups) {
    std::string out;
    for (const auto& g : groups) out += (out.empty() ? "" : " ") + g->path();
    return out;
}

// A group matches when the sub-path is a run of neighbouring whole names anywhere in its path, not
// just at the end. So "Bgm" finds Master/Bgm/Loud, whose path has Bgm in the middle, but not
// Master/Bgm2. Results come depth first, each parent before its children.
TEST(AudioMixerTest, FindMatchingGroupsMatchesRunsOfWholeNamesParentsFirst) {
    auto mixer = SampleMixer();
    const struct {
        const char* subPath;
        const char* paths;
    } cases[] = {
        {"Master",
         "Master Master/Bgm Master/Bgm/Loud Master/Bgm/Bgm Master/Bgm2 Master/Effects Master/Effects/Loud"},
        {"",
         "Master Master/Bgm Master/Bgm/Loud Master/Bgm/Bgm Master/Bgm2 Master/Effects Master/Effects/Loud"},
        {"Bgm", "Master/Bgm Master/Bgm/Loud Master/Bgm/Bgm"},
        {"Master/Bgm", "Master/Bgm Master/Bgm/Loud Master/Bgm/Bgm"},
        {"Bgm/Bgm", "Master/Bgm/Bgm"},
        {"Loud", "Master/Bgm/Loud Master/Effects/Loud"},
        {"Effects/Loud", "Master/Effects/Loud"},
        {"Master/Loud", ""},  // not consecutive
        {"gm", ""},           // part of a name
        {"master", ""},       // case-sensitive
        {"/Bgm", ""},
        {"Bgm/", ""},
        {"Master//Bgm", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Paths(mixer->FindMatchingGroups(c.subPath)), c.paths) << c.subPath;
}

TEST(AudioMixerTest, GroupsKeepTheirMixerAliveAndKnowIt) {
    std::shared_ptr<AudioMixerGroup> loud;
    {
        auto mixer = SampleMixer();
        // at(0) throws if the search finds nothing, so a failed lookup fails the test instead of
        // reading past the end of the list.
        loud = mixer->FindMatchingGroups("Effects/Loud").at(0);
        EXPECT_EQ(loud->audioMixer(), mixer);
        EXPECT_EQ(loud->parent()->name(), "Effects");
    }
    // The local mixer pointer of the block is gone here and only one leaf group is still held.
    // Reaching the mixer and the complete tree from that leaf proves that holding a group is
    // enough.
    auto mixer = loud->audioMixer();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->name(), "Main");
    // Seven is the master group plus the six AddGroup calls in SampleMixer. The next check counts
    // only direct children: Bgm, Bgm2 and Effects.
    EXPECT_EQ(mixer->groupCount(), 7u);
    EXPECT_EQ(mixer->masterGroup()->children().size(), 3u);
}

TEST(AudioMixerTest, AddGroupRefusesBadNamesForeignParentsAndTooDeepTrees) {
    auto mixer = SampleMixer();
    auto other = AudioMixer::Create("Other");
    auto master = mixer->masterGroup();
    // Names must differ only among siblings: SampleMixer itself puts a "Bgm" inside "Bgm" without
    // an error.
    EXPECT_THROW(mixer->AddGroup(*master, "Bgm"), std::invalid_argument);  // taken among siblings
    EXPECT_THROW(mixer->AddGroup(*master, ""), std::invalid_argument);
    EXPECT_THROW(mixer->AddGroup(*master, "a/b"), std::invalid_argument);
    // One byte over the limit, the smallest length that has to be refused.
    EXPECT_THROW(mixer->AddGroup(*master, std::string(AudioMixer::kMaxNameBytes + 1, 'x')),
                 std::invalid_argument);
    // "X" is a valid and unused name, so the parent from another mixer is the only reason left for
    // the refusal.
    EXPECT_THROW(mixer->AddGroup(*other->masterGroup(), "X"), std::invalid_argument);
    EXPECT_THROW(AudioMixer::Create("Bad", ""), std::invalid_argument);
    // The count is still that of SampleMixer, so a refused call leaves no half-added group behind.
    EXPECT_EQ(mixer->groupCount(), 7u);

    auto deep = AudioMixer::Create("Deep");
    auto group = deep->masterGroup();
    // The master group is depth 1, so the loop starts at 2 and leaves `group` at exactly
    // kMaxDepth. With a limit of 4, for example, it would add three groups. Repeating "g" is fine
    // because each one has a different parent.
    for (int depth = 2; depth <= AudioMixer::kMaxDepth; ++depth) group = deep->AddGroup(*group, "g");
    EXPECT_THROW(deep->AddGroup(*group, "g"), std::invalid_argument);
}

TEST(AudioMixerTest, FromJsonBuildsTheTreeWithDefaults) {
    std::string error;
    // The file's own "name" wins over the fallback "file", and a root without a name becomes
    // "Master".
    auto mixer = AudioMixer::FromJson(nlohmann::json::parse(R"({
        "name": "Game",
        "root": {"children": [{"name": "Bgm", "children": [{"name": "Calm"}]}, {"name": "Talk"}]}
    })"),
                                      "file", "Assets/a.mixer", error);
    ASSERT_NE(mixer, nullptr) << error;
    EXPECT_EQ(mixer->name(), "Game");
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("")), "Master Master/Bgm Master/Bgm/Calm Master/Talk");

    // An empty object is a valid mixer: its name falls back to the second argument and its tree is
    // a lone master group.
    auto bare = AudioMixer::FromJson(nlohmann::json::object(), "Stem", "Assets/Stem.mixer", error);
    ASSERT_NE(bare, nullptr) << error;
    EXPECT_EQ(bare->name(), "Stem");
    EXPECT_EQ(Paths(bare->FindMatchingGroups("Master")), "Master");

    auto renamed =
        AudioMixer::FromJson(nlohmann::json::parse(R"({"root": {"name": "Top"}})"), "S", "x", error);
    ASSERT_NE(renamed, nullptr) << error;
    EXPECT_EQ(renamed->masterGroup()->name(), "Top");
}

TEST(AudioMixerTest, FromJsonNamesWhatIsWrong) {
    const struct {
        const char* json;
        const char* fragment;
    } cases[] = {
        {"[]", "a mixer must be a JSON object"},
        {R"({"name": 3})", "\"name\" must be a text"},
        {R"({"root": []})", "\"root\" must be an object"},
        {R"({"root": {"name": ""}})", "root: a group name must not be empty"},
        {R"({"root": {"children": {}}})", "root: \"children\" must be an array"},
        {R"({"root": {"children": [3]}})", "root/children[0] must be an object"},
        {R"({"root": {"children": [{}]}})", "root/children[0]: a group needs a \"name\""},
        {R"({"root": {"children": [{"name": "A"}, {"name": "A"}]}})",
         "root/children[1]: group 'Master/A' exists already"},
        {R"({"root": {"children": [{"name": "A", "children": [{"name": "B/C"}]}]}})",
         "root/children[0]/children[0]: group name 'B/C' must not contain '/'"},
    };
    // `error` is new in each pass, so a message left by an earlier case cannot satisfy a later
    // one. Each text must be well-formed JSON, because parse() throws otherwise; only its
    // structure is wrong.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(AudioMixer::FromJson(nlohmann::json::parse(c.json), "S", "Assets/S.mixer", error), nullptr)
            << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the asset path.
        EXPECT_EQ(error.rfind("Assets/S.mixer", 0), 0u) << error;
    }
}

TEST(AudioMixerTest, MixerAssetDecoderReplacesThePlainJsonRecord) {
    AssetTypeRegistry registry;
    RegisterBuiltinAssetDecoders(registry);
    // Registered after the built-in decoders, so that this entry is the one FindDecoder returns
    // for "mixer". The cast to AudioMixer further down would give null for any other kind of
    // asset.
    RegisterAudioMixerAssetType(registry);
    const AssetDecoder* decode = registry.FindDecoder("mixer");
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(AssetTypeRegistry::TypeForExtension(".mixer"), "mixer");

    std::string payload = R"({"root": {"children": [{"name": "Bgm"}]}})";
    std::string error;
    auto asset = (*decode)(payload, "Assets/Build/Sound/Bgm.mixer", error);
    auto mixer = std::dynamic_pointer_cast<AudioMixer>(asset);
    ASSERT_NE(mixer, nullptr) << error;
    // The payload has no "name", so the mixer takes the file name without folder and extension:
    // Assets/Build/Sound/Bgm.mixer gives "Bgm".
    EXPECT_EQ(mixer->name(), "Bgm");
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("Master")), "Master Master/Bgm");

    std::string broken = "{nope";
    // Text that is not JSON comes back as null plus a message. No exception leaves the decoder,
    // unlike a direct call of parse().
    EXPECT_EQ((*decode)(broken, "Assets/x.mixer", error), nullptr);
    EXPECT_NE(error.find("Assets/x.mixer is not valid JSON"), std::string::npos) << error;
    std::string badTree = R"({"root": {"children": [{"name": ""}]}})";
    EXPECT_EQ((*decode)(badTree, "Assets/y.mixer", error), nullptr);
    EXPECT_NE(error.find("Assets/y.mixer: root/children[0]: a group name must not be empty"),
              std::string::npos)
        << error;

    // The process-wide registry gets it from RegisterAudioClasses.
    RegisterAudioClasses();
    std::string again = "{}";
    EXPECT_NE(std::dynamic_pointer_cast<AudioMixer>(
                  (*AssetTypeRegistry::Default().FindDecoder("mixer"))(again, "Assets/M.mixer", error)),
              nullptr);
}

}  // namespace
}  // namespace tessary
