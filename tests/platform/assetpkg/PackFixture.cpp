/*
 * Builds small content repositories in temporary folders and drives the asset service frame by
 * frame for the tests. MakeSourceTree() writes the input files with their pack.json, and Pack()
 * turns them into one version of a repository. A ServiceScope then sets up the static service
 * state, InitPackage() creates a package in it, and Await() runs frames until an operation ends.
 * The key in pack.json and the one ServiceScope installs are the same constant, so packed content
 * can be read back. Since the service state is static, scopes must not overlap.
 */
#include "PackFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/OggVorbisInfo.h"
#include "platform/web/WebClient.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace tessary::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tessary-assetpkg-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    // Truncating matters when a file is replaced by shorter content: without it the old tail could
    // remain. Binary mode keeps the bytes as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> TinyPng() {
    // Two rows of two RGBA pixels: red and green, then blue and white. The row stride passed below
    // is 2 * 4 = 8 bytes.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(context);
            // Appends, because the writer may deliver the image in several pieces.
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, 2, 2, 4, pixels, 8);
    return out;
}

namespace {

void Le32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first: 128000 is 0x0001F400 and is written as 00 F4 01 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> OggPage(uint8_t flags, uint64_t granule, uint32_t sequence,
                             const std::vector<uint8_t>& body) {
    std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, flags};
    Le32(page, static_cast<uint32_t>(granule));
    Le32(page, static_cast<uint32_t>(granule >> 32));
    Le32(page, 0x5eed);  // serial
    Le32(page, sequence);
    Le32(page, 0);  // checksum, filled below
    std::vector<uint8_t> lacing;
    size_t left = body.size();
    // Splits the body length into values of up to 255, and a value below 255 ends the packet. 300
    // bytes give 255 and 45; 510 give 255, 255 and 0; an empty body gives a single 0. The number
    // of values must fit in one byte, so a body can have at most 65024 bytes.
    do {
        const size_t n = left >= 255 ? 255 : left;
        lacing.push_back(static_cast<uint8_t>(n));
        left -= n;
    } while (lacing.back() == 255);
    page.push_back(static_cast<uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), body.begin(), body.end());
    // Computed while the checksum field is still zero, as Ogg requires, and then stored at bytes
    // 22 to 25, after the 22 bytes of header that precede the field.
    const uint32_t crc = OggPageChecksum(page);
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return page;
}

}  // namespace

// Produces three pages with a real identification header and filler for the rest, enough to read
// the format and length but not to decode sound.
std::vector<uint8_t> TinyOgg(int channels, int rate, uint64_t samples) {
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    Le32(id, 0);
    id.push_back(static_cast<uint8_t>(channels));
    Le32(id, static_cast<uint32_t>(rate));
    Le32(id, 0);
    Le32(id, 128000);
    Le32(id, 0);
    id.push_back(0xb8);
    id.push_back(1);
    std::vector<uint8_t> out = OggPage(0x02, 0, 0, id);
    const std::vector<uint8_t> comments(300, 0x03);  // stands in for the comment and setup headers
    auto second = OggPage(0x00, 0, 1, comments);
    out.insert(out.end(), second.begin(), second.end());
    // The last page's granule position holds the total number of samples, which gives the length:
    // 110250 samples at 44100 per second are 2.5 seconds.
    auto last = OggPage(0x04, samples, 2, std::vector<uint8_t>(40, 0x55));
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

SourceTree MakeSourceTree(const std::string& root) {
    WriteFile(root + "/Assets/UI/Login.prefab",
              R"({"name": "Login", "children": [], "sprite": "Assets/UI/Icons/Star.png"})");
    WriteBytes(root + "/Assets/UI/Icons/Star.png", TinyPng());
    // Starts with a UTF-8 byte order mark, while the tests expect to read back just "hello ui".
    WriteFile(root + "/Assets/UI/Readme.txt", "\xEF\xBB\xBFhello ui");
    WriteFile(root + "/Assets/Data/Config.asset", R"({"$type": "GameConfig", "speed": 3})");
    // The length is given explicitly because the data begins with a zero byte, at which a plain
    // literal would end.
    WriteFile(root + "/Assets/Data/Blob.bytes", std::string("\x00\x01\x02\xff", 4));
    WriteFile(root + "/Assets/Data/Notes.txt", "data notes");
    WriteFile(root + "/Assets/Data/.hidden", "never packed");
    WriteFile(root + "/Assets/Data/Thumbs.db", "excluded");
    WriteFile(root + "/Assets/Maps/World.txt", "world map v1");
    WriteBytes(root + "/Assets/Maps/Theme.ogg", TinyOgg(2, 44100, 110250));
    // The folders split the tree into three bundles, and tests count on that: two carry Base and
    // are shipped, one carries map. The file Thumbs.db matches the exclude pattern.
    WriteFile(root + "/pack.json", std::string(R"({
        "packageName": "Main",
        "scramblingKey": ")") + kTestKey +
                                       R"(",
        "exclude": ["*.db"],
        "bundles": [
            {"name": "ui", "folders": ["Assets/UI"], "tags": ["Base"]},
            {"name": "data", "folders": ["Assets/Data"], "tags": ["Base"]},
            {"name": "maps", "folders": ["Assets/Maps"], "tags": ["map"]}
        ],
        "builtinTags": ["Base"]
    })");
    return SourceTree{root, root + "/pack.json"};
}

BuildReport Pack(const SourceTree& tree, const std::string& repository, const std::string& version,
                 const std::string& builtin) {
    PackConfig config;
    std::string error;
    EXPECT_TRUE(PackConfig::Load(tree.configPath, config, error)) << error;
    BuildOptions options;
    options.repositoryDir = repository;
    options.version = version;
    options.builtinDir = builtin;
    ContentBuilder builder;
    BuildReport report;
    // A failed build is recorded against the running test, and the report is returned regardless.
    EXPECT_TRUE(builder.Build(config, options, report, error)) << error;
    return report;
}

ServiceScope::ServiceScope(const AssetServiceSettings& settings) {
    BundleStream::KEY = kTestKey;
    StreamingAssetsHelper::Reset();
    AssetPackageService::Initialize();
    AssetPackageService::SetSettings(settings);
}

// Shuts the service down before resetting its settings, and leaves no static settings behind for
// the next scope.
ServiceScope::~ServiceScope() {
    AssetPackageService::Destroy();
    AssetPackageService::SetSettings({});
    StreamingAssetsHelper::Reset();
}

void Frame() {
    // Finished web requests are delivered first, so operations can act on them in the same frame's
    // update.
    WebClient::Default().DispatchCompleted();
    AssetPackageService::Update();
}

bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Checked before the first frame too, so a condition that already holds costs no frame.
        if (done()) return true;
        Frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Returns false for a failed operation without failing the test, so tests can expect failures. An
// operation that does not finish within maxFrames is recorded as an error and also gives false.
bool Await(const std::shared_ptr<AsyncOperationBase>& operation, int maxFrames) {
    EXPECT_TRUE(RunUntil([&] { return operation->IsDone(); }, maxFrames)) << "operation did not finish";
    return operation->Status() == EOperationStatus::Succeed;
}

std::shared_ptr<AssetPackage> InitPackage(const std::string& name, const InitializeParameters& parameters) {
    auto package = AssetPackageService::CreatePackage(name);
    EXPECT_NE(package, nullptr);
    if (!package) return nullptr;
    auto op = package->InitializeAsync(parameters);
    EXPECT_TRUE(Await(op)) << op->Error();
    // Returned even when initialising failed, with the error already recorded; null means that the
    // name was refused.
    return package;
}

}  // namespace tessary::testing
