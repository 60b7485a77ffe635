// [assetpkg] packing a source tree and loading it from the built-in folder (play mode 1).
#include <gtest/gtest.h>

#include <filesystem>

#include "PackFixture.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileStreamDecryption.h"
#include "platform/assetpkg/GameQueryServices.h"
#include "platform/assetpkg/PackageManifest.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Before each test a small source tree is packed as version 100 into a repository folder, and its
// Base bundles are also placed in a built-in folder. A test then opens a service scope on the
// prepared settings, initialises the package and loads assets through handles, checking their
// status, content and errors. The scope has to exist before a package is created. Tests that alter
// shipped files do so before opening the scope, so that initialisation and loading see the altered
// files. The simulation test skips the packed files and reads the source tree directly.
class OfflinePackageTest : public ::testing::Test {
protected:
    // The tree must exist before it is packed. The service is not started here, which leaves each
    // test free to change files or use other settings first.
    void SetUp() override {
        tree_ = testing::MakeSourceTree(src_.Path());
        report_ = testing::Pack(tree_, repo_.Path(), "100", builtin_.Path());
        settings_.builtinContentFolder = builtin_.Path();
        settings_.writableDataFolder = data_.Path();
    }

    // Needs an open service scope. The decryption service has to be supplied because the packed
    // bundle files are scrambled.
    std::shared_ptr<AssetPackage> Offline() {
        InitializeParameters p;
        p.playMode = EPlayMode::OfflinePlayMode;
        p.decryptionServices = std::make_shared<FileStreamDecryption>();
        return testing::InitPackage("Main", p);
    }

    // File names are chosen by the build, so they are looked up in the report. The path is built
    // without checking that the file exists, and an unknown bundle name gives an empty path.
    std::string BuiltinFile(const std::string& bundle) const {
        for (const auto& b : report_.bundles) {
            if (b.name == bundle) return builtin_ / ("qmbr/Main/" + b.fileName);
        }
        return {};
    }

    // Sources, published versions, shipped content and writable data have separate folders, so a
    // bundle that is published but not shipped can't be picked up by accident.
    TempDir src_, repo_, builtin_, data_;
    testing::SourceTree tree_;
    BuildReport report_;
    AssetServiceSettings settings_;
};

TEST_F(OfflinePackageTest, PackWritesAVersionFolderAndTheBuiltinContent) {
    ASSERT_EQ(report_.bundles.size(), 3u);
    for (const auto& b : report_.bundles) {
        EXPECT_TRUE(fs::exists(repo_ / ("100/" + b.fileName))) << b.fileName;
        // Compares two truth values, so the line also fails if maps was shipped. That bundle is
        // tagged "map" and not "Base".
        EXPECT_EQ(fs::exists(builtin_ / ("qmbr/Main/" + b.fileName)), b.name != "maps")
            << b.name << " built in";
    }
    EXPECT_TRUE(fs::exists(repo_ / "100/Main.version"));
    EXPECT_TRUE(fs::exists(repo_ / "100/Main_100.manifest"));
    EXPECT_TRUE(fs::exists(builtin_ / "qmbr/Main/Main.version"));

    std::string error;
    auto manifest = PackageManifest::Parse(testing::ReadFile(repo_ / "100/Main_100.manifest"), error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->packageVersion, "100");
    // A dot file and Thumbs.db must not become assets.
    EXPECT_EQ(manifest->FindAsset("Assets/Data/.hidden"), nullptr);
    EXPECT_EQ(manifest->FindAsset("Assets/Data/Thumbs.db"), nullptr);
    // The manifest lists the assets of maps even though that bundle isn't shipped; the type audio
    // belongs to an .ogg file.
    EXPECT_EQ(manifest->FindAsset("Assets/Maps/Theme.ogg")->assetType, "audio");
    // The template names a sprite of its own bundle: no dependency; tags came from the rules.
    const PackageBundle& ui = manifest->bundles[static_cast<size_t>(manifest->FindBundle("ui"))];
    EXPECT_EQ(ui.tags, std::vector<std::string>{"Base"});
    EXPECT_TRUE(ui.dependIDs.empty());

    // Only Base bundles ship, listed with their CRC-32 text.
    const std::string list = testing::ReadFile(builtin_ / "BuildinFileManifest.asset");
    EXPECT_NE(list.find("\"PackageName\": \"Main\""), std::string::npos) << list;
    EXPECT_EQ(list.find("maps_"), std::string::npos) << list;

    // Bundle files are scrambled: the plain addresses are not visible in them.
    EXPECT_EQ(testing::ReadFile(BuiltinFile("ui")).find("Assets/UI"), std::string::npos);
}

TEST_F(OfflinePackageTest, UnchangedContentKeepsItsFileNameAcrossVersions) {
    // Only one file of the maps bundle changes, so the other bundles must come out with the same
    // name and be marked as reused.
    testing::WriteFile(src_ / "Assets/Maps/World.txt", "world map v2");
    BuildReport second = testing::Pack(tree_, repo_.Path(), "101");
    // Bundles are matched by index, which relies on both builds reporting them in the same order.
    for (size_t i = 0; i < second.bundles.size(); ++i) {
        const bool changed = second.bundles[i].name == "maps";
        EXPECT_EQ(second.bundles[i].fileName == report_.bundles[i].fileName, !changed)
            << second.bundles[i].name;
        EXPECT_EQ(second.bundles[i].reused, !changed);
    }
    // Publishing the same version twice is refused unless forced.
    PackConfig config;
    std::string error;
    ASSERT_TRUE(PackConfig::Load(tree_.configPath, config, error));
    BuildReport report;
    ContentBuilder builder;
    // The last option is the force flag. Version 101 exists from the pack above, so the same build
    // is refused with false and succeeds with true.
    EXPECT_FALSE(builder.Build(config, {repo_.Path(), "101", {}, {}, false}, report, error));
    EXPECT_NE(error.find("already published"), std::string::npos) << error;
    EXPECT_TRUE(builder.Build(config, {repo_.Path(), "101", {}, {}, true}, report, error)) << error;
}

TEST_F(OfflinePackageTest, LoadsTypedAssetsByAddressWithAndWithoutExtension) {
    testing::ServiceScope service(settings_);
    auto package = Offline();
    ASSERT_TRUE(package);
    EXPECT_EQ(package->GetPackageVersion(), "100");
    // A second initialisation fails but must leave the running package as it was, which the loads
    // below depend on.
    auto again = package->InitializeAsync({});
    EXPECT_FALSE(testing::Await(again));
    EXPECT_NE(again->Error().find("already initialised"), std::string::npos);
    EXPECT_TRUE(package->IsInitialized());

    auto text = package->LoadAssetSync("Assets/UI/Readme", "text");
    ASSERT_EQ(text->Status(), EOperationStatus::Succeed) << text->LastError();
    EXPECT_EQ(text->GetAssetObject<TextAsset>()->Text(), "hello ui");
    // The handle reports the full address the short one was resolved to, while the object's name
    // is the file name without folder or extension.
    EXPECT_EQ(text->Address(), "Assets/UI/Readme.txt");
    EXPECT_EQ(text->GetAssetObject()->Name(), "Readme");

    auto bytes = package->LoadAssetSync("Assets/Data/Blob.bytes", "bytes");
    ASSERT_TRUE(bytes->GetAssetObject<TextAsset>()) << bytes->LastError();
    // The explicit length is needed because the content begins with a zero byte; without it the
    // expected string would be empty.
    EXPECT_EQ(bytes->GetAssetObject<TextAsset>()->Text(), std::string("\x00\x01\x02\xff", 4));

    auto sprite = package->LoadAssetSync("Assets/UI/Icons/Star", "sprite");
    auto image = sprite->GetAssetObject<ImageAsset>();
    ASSERT_TRUE(image) << sprite->LastError();
    EXPECT_EQ(image->Width(), 2);
    // Pixels take four bytes, so index 4 is the red value of the second pixel and index 5 its
    // green value.
    EXPECT_EQ(image->Pixels()[4], 0);  // second pixel is green
    EXPECT_EQ(image->Pixels()[5], 255);
    // The asset is packed as a sprite but may be requested as a texture, because the two types are
    // compatible.
    EXPECT_TRUE(package->LoadAssetSync("Assets/UI/Icons/Star.png", "texture")->GetAssetObject<ImageAsset>());

    // The packed type is used when none is asked for.
    auto data = package->LoadAssetSync("Assets/Data/Config");
    ASSERT_TRUE(data->GetAssetObject<DataAsset>()) << data->LastError();
    EXPECT_EQ(data->GetAssetObject<DataAsset>()->Record()["speed"], 3);
}

TEST_F(OfflinePackageTest, LoadFailuresAreClearAndLogged) {
    testing::ServiceScope service(settings_);
    auto package = Offline();
    // The capture starts after the package is ready, so the messages it holds come from the loads
    // below.
    ScopedLogCapture log;
    struct Case {
        const char* address;
        const char* type;
        const char* errorPart;
    };
    // The cases fail at successive steps: resolving the address, comparing the requested type with
    // the packed one, finding a decoder, and locating the bundle. The maps bundle is in the
    // manifest but was not shipped, so its address resolves and only the file is unavailable.
    const Case cases[] = {
        {"Assets/UI/Nope", "text", "no asset at address Assets/UI/Nope"},
        {"Assets/UI/Readme", "sprite", "is of type 'text', not 'sprite'"},
        {"Assets/UI/Login", "template", "no decoder is registered for asset type 'template'"},
        {"Assets/Maps/World", "text", "neither downloaded nor built in"},
    };
    for (const auto& c : cases) {
        // A failed load still returns a handle, already done, with a null object and the reason in
        // its error text.
        auto handle = package->LoadAssetSync(c.address, c.type);
        EXPECT_TRUE(handle->IsDone());
        EXPECT_EQ(handle->Status(), EOperationStatus::Failed) << c.address;
        EXPECT_EQ(handle->GetAssetObject(), nullptr);
        EXPECT_NE(handle->LastError().find(c.errorPart), std::string::npos)
            << c.address << ": " << handle->LastError();
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.errorPart)) << c.address;
    }
    EXPECT_EQ(package->LoadedBundleCount(), 0u) << "failed loads keep no bundle open";
}

// Follows two counts that move separately. Handles keep the bundle open, and it closes when the
// last one is released; the decoded asset stays cached until it is explicitly unloaded.
TEST_F(OfflinePackageTest, HandlesCountUsesAndBundlesCloseWhenUnused) {
    testing::ServiceScope service(settings_);
    auto package = Offline();
    auto first = package->LoadAssetSync("Assets/UI/Readme.txt", "text");
    auto second = package->LoadAssetSync("Assets/UI/Readme.txt", "text");
    ASSERT_TRUE(first->GetAssetObject());
    EXPECT_EQ(first->GetAssetObject(), second->GetAssetObject()) << "one cached asset for both handles";
    EXPECT_EQ(package->LoadedBundleCount(), 1u);

    // Releasing affects this handle only: it becomes invalid and gives no object, while the second
    // one goes on working.
    first->Release();
    EXPECT_FALSE(first->IsValid());
    EXPECT_EQ(first->GetAssetObject(), nullptr);
    EXPECT_EQ(package->LoadedBundleCount(), 1u) << "the second handle still uses the bundle";
    package->UnloadUnusedAssets();
    EXPECT_EQ(package->LoadedAssetCount(), 1u) << "an asset in use is not unloaded";

    second->Release();
    EXPECT_EQ(package->LoadedBundleCount(), 0u) << "no handle holds the bundle any more";
    EXPECT_EQ(package->LoadedAssetCount(), 1u) << "the unused asset stays cached";
    auto again = package->LoadAssetSync("Assets/UI/Readme", "text");
    EXPECT_EQ(package->LoadedBundleCount(), 1u) << "reusing the cached asset opens its bundle again";
    // Holding the old object keeps its memory in use, so the later comparison can't be fooled by a
    // new object created at the same address.
    auto object = again->GetAssetObject();
    again.reset();  // dropping a handle releases it
    EXPECT_EQ(package->LoadedBundleCount(), 0u);

    package->TryUnloadUnusedAsset("Assets/UI/Readme");
    // Unloading accepts the address without its extension, as loading does. It works here because
    // the last handle was dropped just before.
    EXPECT_EQ(package->LoadedAssetCount(), 0u);
    auto fresh = package->LoadAssetSync("Assets/UI/Readme", "text");
    EXPECT_NE(fresh->GetAssetObject(), object) << "after unloading, a load decodes a new object";

    // A handle may outlive the service: releasing it later is harmless.
    AssetPackageService::Destroy();
    // The handle shares ownership of the decoded object, so the object stays reachable after the
    // service is gone.
    EXPECT_TRUE(fresh->GetAssetObject());
    fresh->Release();
}

TEST_F(OfflinePackageTest, AsynchronousLoadsCompleteInALaterFrame) {
    testing::ServiceScope service(settings_);
    auto package = Offline();
    auto handle = package->LoadAssetAsync("Assets/Data/Notes", "text");
    EXPECT_FALSE(handle->IsDone()) << "never completes inside the call that started it";
    int calls = 0;
    // The callback is attached while the load is still pending. The counter shows that it runs
    // exactly once, although a second load joins in below.
    handle->Completed([&](AssetHandle& h) {
        ++calls;
        EXPECT_EQ(h.GetAssetObject<TextAsset>()->Text(), "data notes");
    });
    // A synchronous load of the same asset during the asynchronous one finishes both.
    auto sync = package->LoadAssetSync("Assets/Data/Notes", "text");
    EXPECT_TRUE(handle->IsDone());
    EXPECT_EQ(calls, 1);
    // Both handles end up with the same object, so the content was not decoded into two separate
    // assets.
    EXPECT_EQ(sync->GetAssetObject(), handle->GetAssetObject());

    auto other = package->LoadAssetAsync("Assets/Data/Blob", "bytes");
    // An asynchronous load advances only while frames are run, which the helper does until the
    // condition holds or its limit is reached.
    ASSERT_TRUE(testing::RunUntil([&] { return other->IsDone(); }, 5));
    EXPECT_TRUE(other->GetAssetObject<TextAsset>()) << other->LastError();
    // Subscribing to a finished handle calls back at once; so is a load of a cached asset.
    bool called = false;
    other->Completed([&](AssetHandle&) { called = true; });
    EXPECT_TRUE(called);
    // The asset is cached and still held by the earlier handle, so this load has nothing to wait
    // for and is done on return.
    EXPECT_TRUE(package->LoadAssetAsync("Assets/Data/Blob", "bytes")->IsDone());

    // Failures of asynchronous loads are reported in a later frame too.
    for (const char* address : {"Assets/Maps/World", "Assets/Nope"}) {
        // One address exists but its bundle is unavailable, and the other doesn't exist at all.
        // Even an error that could be known at once must not complete the handle inside the
        // starting call.
        auto failed = package->LoadAssetAsync(address, "text");
        EXPECT_FALSE(failed->IsDone()) << address;
        ASSERT_TRUE(testing::RunUntil([&] { return failed->IsDone(); }, 5));
        EXPECT_EQ(failed->Status(), EOperationStatus::Failed);
        EXPECT_FALSE(failed->LastError().empty());
    }
    // Asking again after a failure must end in a failure again, not leave the new handle waiting
    // on the earlier attempt.
    auto failed = package->LoadAssetAsync("Assets/Maps/World", "text");
    ASSERT_TRUE(testing::RunUntil([&] { return failed->IsDone(); }, 5));
    EXPECT_EQ(failed->Status(), EOperationStatus::Failed);
}

TEST_F(OfflinePackageTest, CorruptedBuiltinBundleIsRefusedWithAClearError) {
    std::string bytes = testing::ReadFile(BuiltinFile("data"));
    // Flipping one bit in the middle keeps the file size the same, so a size comparison would not
    // notice it and the checksum has to.
    bytes[bytes.size() / 2] ^= 0x20;
    testing::WriteFile(BuiltinFile("data"), bytes);
    testing::ServiceScope service(settings_);
    auto package = Offline();
    ScopedLogCapture log;
    auto handle = package->LoadAssetSync("Assets/Data/Notes", "text");
    EXPECT_EQ(handle->Status(), EOperationStatus::Failed);
    EXPECT_NE(handle->LastError().find("bundle data failed its checksum"), std::string::npos)
        << handle->LastError();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "failed its checksum"));
    // Other bundles are unaffected.
    EXPECT_TRUE(package->LoadAssetSync("Assets/UI/Readme", "text")->GetAssetObject());
}

TEST_F(OfflinePackageTest, ManifestWithUnsafeAddressesIsRefused) {
    // Rewrite the built-in manifest with a ".." address and make the version file agree with it,
    // as an attacker who controls both would.
    const std::string manifestPath = builtin_ / "qmbr/Main/Main_100.manifest";
    std::string text = testing::ReadFile(manifestPath);
    const size_t at = text.find("Assets/Data/Notes.txt");
    ASSERT_NE(at, std::string::npos);
    // The new address has 22 characters and the old one 21, so the manifest grows by one byte and
    // its recorded size has to change along with its hash.
    text.replace(at, std::strlen("Assets/Data/Notes.txt"), "Assets/../../Notes.txt");
    testing::WriteFile(manifestPath, text);
    PackageVersionFile version;
    std::string error;
    ASSERT_TRUE(
        PackageVersionFile::Parse(testing::ReadFile(builtin_ / "qmbr/Main/Main.version"), version, error));
    // With size and hash brought into line, neither can be the reason for the refusal, which
    // leaves the address rule.
    version.manifestSize = text.size();
    version.manifestSha256 = Sha256Hex(text.data(), text.size());
    testing::WriteFile(builtin_ / "qmbr/Main/Main.version", version.ToJsonText());

    testing::ServiceScope service(settings_);
    ScopedLogCapture log;
    // The package is created and initialised by hand because initialisation is expected to fail
    // here and the operation's error is needed.
    auto package = AssetPackageService::CreatePackage("Main");
    InitializeParameters p;
    p.playMode = EPlayMode::OfflinePlayMode;
    auto op = package->InitializeAsync(p);
    EXPECT_FALSE(testing::Await(op));
    // The operation reports only that there is no content to start from. The precise reason, with
    // the offending address, goes to the log as a warning.
    EXPECT_NE(op->Error().find("has no content"), std::string::npos) << op->Error();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "unsafe asset address 'Assets/../../Notes.txt'"));
    EXPECT_FALSE(package->IsInitialized());
    // Loading from a package that never initialised gives a failed handle.
    EXPECT_EQ(package->LoadAssetSync("Assets/UI/Readme", "text")->Status(), EOperationStatus::Failed);
}

TEST_F(OfflinePackageTest, InstantiationGoesThroughTheRegisteredHook) {
    // The scene module registers "template" like this; a test type stands in for it.
    struct TestTemplate : AssetObject {
        std::string json;
    };
    AssetTypeRegistry& registry = AssetTypeRegistry::Default();
    // The default registry is shared by the whole test program. Resetting it in a destructor also
    // works when an ASSERT leaves the test early. The hook below refers to a local counter and so
    // must not stay registered after this test.
    struct Restore {
        AssetTypeRegistry& r;
        ~Restore() {
            // Assigning in place keeps references to the registry valid. It is empty afterwards,
            // so the built-in decoders have to be registered again.
            r = AssetTypeRegistry();
            RegisterBuiltinAssetDecoders(r);
        }
    } restore{registry};
    // The decoder moves the text out of its payload, which it may do because the argument is a
    // mutable reference.
    registry.RegisterDecoder("template", [](std::string& payload, const std::string&, std::string&) {
        auto t = std::make_shared<TestTemplate>();
        t->json = std::move(payload);
        return t;
    });
    int made = 0;
    // The hook's result is passed on inside the std::any. It must be a std::string here, since
    // any_cast matches the exact type.
    registry.RegisterInstantiateHook(
        "template", [&](const AssetObject& asset, const std::any&, std::string&) -> std::any {
            ++made;
            return asset.Name() + "(Clone)";
        });
    testing::ServiceScope service(settings_);
    auto package = Offline();
    auto handle = package->LoadAssetSync("Assets/UI/Login", "template");
    ASSERT_TRUE(handle->GetAssetObject<TestTemplate>()) << handle->LastError();
    EXPECT_EQ(std::any_cast<std::string>(handle->InstantiateSync()), "Login(Clone)");
    // Like an asynchronous load, the operation isn't finished on return and needs frames to run.
    auto op = handle->InstantiateAsync();
    EXPECT_FALSE(op->IsDone());
    ASSERT_TRUE(testing::Await(op));
    EXPECT_EQ(std::any_cast<std::string>(op->Result()), "Login(Clone)");
    // One call came from the synchronous and one from the asynchronous instantiation, so neither
    // invoked the hook twice.
    EXPECT_EQ(made, 2);
    // A type without a hook cannot be instantiated.
    ScopedLogCapture log;
    // Failure shows as an empty std::any, with the reason in the log.
    EXPECT_FALSE(package->LoadAssetSync("Assets/UI/Readme", "text")->InstantiateSync().has_value());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no instantiation is registered for asset type 'text'"));
}

TEST_F(OfflinePackageTest, BuiltinQueryFollowsTheShippedList) {
    testing::ServiceScope service(settings_);
    std::string error;
    auto manifest = PackageManifest::Parse(testing::ReadFile(repo_ / "100/Main_100.manifest"), error);
    ASSERT_TRUE(manifest) << error;
    GameQueryServices query;
    for (const auto& b : manifest->bundles) {
        // Compares two truth values: shipped bundles must be found under their own checksum text,
        // and maps must not be found.
        EXPECT_EQ(query.Query("Main", b.fileName, Crc32Text(b.fileCRC)), b.name != "maps") << b.name;
        // Changing the lowest bit gives a well-formed checksum that differs, so a matching file
        // name alone is not enough while the comparison is on.
        EXPECT_FALSE(query.Query("Main", b.fileName, Crc32Text(b.fileCRC ^ 1)))
            << "a different checksum text";
        EXPECT_FALSE(query.Query("Other", b.fileName, Crc32Text(b.fileCRC)));
    }
    // This flag is static and shared by all query objects, so it must be set back to true before
    // other tests run. With it off, the package and file name decide alone.
    GameQueryServices::CompareFileCRC = false;
    EXPECT_TRUE(query.Query("Main", manifest->bundles[0].fileName, "not the checksum"));
    GameQueryServices::CompareFileCRC = true;
}

TEST_F(OfflinePackageTest, SimulationReadsTheSourceTree) {
    // Local settings replace those of the fixture. They name only the source root and the pack
    // configuration, so no built-in or writable folder is configured.
    AssetServiceSettings settings;
    settings.simulationSourceRoot = src_.Path();
    settings.simulationPackConfig = tree_.configPath;
    testing::ServiceScope service(settings);
    auto manifest = AssetPackageService::SimulateBuild(AssetPackageService::DefaultBuildPipeline, "Main");
    ASSERT_TRUE(manifest);
    InitializeParameters p;
    p.playMode = EPlayMode::EditorSimulateMode;
    p.simulatedManifest = manifest;
    auto package = testing::InitPackage("Main", p);
    EXPECT_EQ(package->GetPackageVersion(), "Simulate");
    // The file is edited after the manifest was made and the package initialised. The load must
    // return the new text, so simulation reads the source when loading and is not bound to the
    // content the manifest was built from.
    testing::WriteFile(src_ / "Assets/Maps/World.txt", "edited in place");
    auto handle = package->LoadAssetSync("Assets/Maps/World", "text");
    ASSERT_TRUE(handle->GetAssetObject<TextAsset>()) << handle->LastError();
    EXPECT_EQ(handle->GetAssetObject<TextAsset>()->Text(), "edited in place");
    EXPECT_EQ(package->GetAssetInfo("Assets/Maps/World").tags, std::vector<std::string>{"map"});
    // The same bundle is unavailable in offline mode because it isn't shipped, but here its source
    // file is already present.
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Assets/Maps/World"));
    // An unknown pipeline name yields no manifest.
    EXPECT_FALSE(AssetPackageService::SimulateBuild("OtherPipeline", "Main"));
}

}  // namespace
}  // namespace tessary
