// [assetpkg] the asset types that need no engine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PackFixture.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/assetpkg/OggVorbisInfo.h"

namespace tessary {
namespace {

// The tests build small payloads in memory, run them through the decoders of a type registry and
// check either the decoded asset or part of the error text. One helper looks the decoder up in the
// shared default registry, while the other takes a decoder from the caller, so the data test can
// work on a registry of its own. Image and audio payloads start as valid files, and the refusal
// cases then damage one property. The error string is passed by reference and reused within a
// test, so an error check must directly follow the decode it belongs to.
std::shared_ptr<AssetObject> Decode(const std::string& type, const std::vector<uint8_t>& bytes,
                                    std::string& error) {
    // The lookup gives null for an unregistered type. EXPECT is used because gtest's ASSERT macros
    // need a void function; the null check in the return then turns the missing decoder into a
    // null asset.
    const AssetDecoder* decoder = AssetTypeRegistry::Default().FindDecoder(type);
    EXPECT_NE(decoder, nullptr) << type;
    std::string payload(bytes.begin(), bytes.end());
    // The fixed address shows up in error messages, and the Huffman table test expects a message
    // starting with it.
    return decoder ? (*decoder)(payload, "Assets/T/x", error) : nullptr;
}

// A plain literal passed here ends at its first zero byte. Payloads with embedded zeros must come
// as a std::string built with an explicit length.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Decoders may take their payload: each call gets its own copy.
std::shared_ptr<AssetObject> DecodeWith(const AssetDecoder& decoder, std::string payload,
                                        const std::string& address, std::string& error) {
    return decoder(payload, address, error);
}

TEST(DecodersTest, TextDropsTheByteOrderMarkAndBytesKeepEverything) {
    std::string error;
    auto text = std::dynamic_pointer_cast<TextAsset>(Decode("text", Bytes("\xEF\xBB\xBFhi"), error));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "hi");
    // The length 4 keeps the trailing zero: built from the literal alone, the string would hold
    // only the three mark bytes.
    auto bytes =
        std::dynamic_pointer_cast<TextAsset>(Decode("bytes", Bytes(std::string("\xEF\xBB\xBF\0", 4)), error));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->Bytes().size(), 4u);
    EXPECT_TRUE(AssetTypeRegistry::Default().IsCompatible("text", "bytes"));
    EXPECT_TRUE(AssetTypeRegistry::Default().IsCompatible("sprite", "texture"));
    EXPECT_FALSE(AssetTypeRegistry::Default().IsCompatible("text", "sprite"));
}

TEST(DecodersTest, ImagesDecodeToRgbaPixels) {
    std::string error;
    auto image = std::dynamic_pointer_cast<ImageAsset>(Decode("sprite", testing::TinyPng(), error));
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Width(), 2);
    EXPECT_EQ(image->Height(), 2);
    // Four pixels of four bytes each, in the order red, green, blue, white, all with alpha 255.
    const std::vector<uint8_t> expected = {255, 0, 0,   255, 0,   255, 0,   255,
                                           0,   0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(image->Pixels(), expected);

    // An empty image data chunk before the real one carries nothing: the same pixels.
    auto withEmptyChunk = testing::TinyPng();
    // Four length bytes of zero, the chunk type, then the CRC-32 of the type alone, as there is no
    // data. The insert position 33 is the 8-byte PNG signature plus the 25-byte IHDR chunk (4
    // length, 4 type, 13 data, 4 CRC).
    const uint8_t emptyIdat[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    withEmptyChunk.insert(withEmptyChunk.begin() + 33, emptyIdat, emptyIdat + 12);  // after the IHDR chunk
    image = std::dynamic_pointer_cast<ImageAsset>(Decode("sprite", withEmptyChunk, error));
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Pixels(), expected);

    // A data chunk that claims 1.5 GB in a file of a hundred bytes is refused before anything is reserved.
    auto lying = testing::TinyPng();
    // The length is big-endian, so these bytes claim 0x5959F568 = 1,499,067,752 bytes. Only length
    // and type are inserted, so the genuine chunks that follow stand where the claimed data should
    // be.
    const uint8_t hugeIdat[8] = {0x59, 0x59, 0xF5, 0x68, 'I', 'D', 'A', 'T'};
    lying.insert(lying.begin() + 33, hugeIdat, hugeIdat + 8);
    EXPECT_FALSE(Decode("sprite", lying, error));
    EXPECT_NE(error.find("is not a valid PNG image: a PNG chunk is longer than the rest of the file"),
              std::string::npos)
        << error;

    auto png = testing::TinyPng();
    png.resize(png.size() / 2);
    EXPECT_FALSE(Decode("texture", png, error));
    EXPECT_FALSE(Decode("texture", Bytes("not an image"), error));
    EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos) << error;
}

// An 8x8 grey baseline JPEG: one block whose coefficients are all 0, coded with one Huffman table
// (12 symbols) used for both the DC and the AC coefficients. `acCounts` replaces the AC table's counts;
// without `acTable` the scan names an AC table the file does not define.
std::vector<uint8_t> TinyJpeg(const std::vector<uint8_t>& acCounts = {}, bool acTable = true) {
    std::vector<uint8_t> out = {0xFF, 0xD8};
    auto segment = [&](uint8_t marker, std::vector<uint8_t> payload) {
        // A JPEG segment length counts its own two bytes but not the marker: the 65-byte
        // quantisation payload is written with length 67, as 0x00 0x43.
        const size_t length = payload.size() + 2;
        out.insert(out.end(),
                   {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        out.insert(out.end(), payload.begin(), payload.end());
    };
    // The first byte selects 8-bit entries and table 0. The resize keeps it and appends 64
    // divisors of 1.
    std::vector<uint8_t> quant = {0x00};
    quant.resize(65, 1);
    segment(0xDB, quant);
    // The frame header holds 8 bits per sample, height 8, width 8 and one component with id 1,
    // sampling 1x1 and quantisation table 0.
    segment(0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
    // Entry i is the number of codes that are i + 1 bits long: one of 2 bits, five of 3 bits and
    // one each of 4 to 9 bits, 12 in all. The single 2-bit code is 00 and stands for symbol 0,
    // which the scan data relies on.
    const std::vector<uint8_t> counts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t>& ac = acCounts.empty() ? counts : acCounts;
    for (uint8_t tableClass : {0x00, 0x10}) {
        if (tableClass == 0x10 && !acTable) break;
        std::vector<uint8_t> table = {tableClass};
        const std::vector<uint8_t>& c = tableClass == 0 ? counts : ac;
        table.insert(table.end(), c.begin(), c.end());
        size_t symbols = 0;
        for (uint8_t n : c) symbols += n;
        // There are as many symbols as the counts add up to, even for oversized tables, so the
        // segment length stays consistent and the number of codes is the only thing wrong. The
        // modulo keeps the values within 0 to 11.
        for (size_t i = 0; i < symbols; ++i) table.push_back(static_cast<uint8_t>(i % 12));
        segment(0xC4, table);
    }
    segment(0xDA, {1, 1, 0x00, 0, 63, 0});
    // 0x0F is 00 00 1111 in bits: code 00 for the DC symbol, code 00 for the AC symbol, then four
    // padding ones.
    out.insert(out.end(), {0x0F, 0xFF, 0xD9});  // DC difference 0, end of block; padding; EOI
    return out;
}

TEST(DecodersTest, JpegImagesDecodeAndHuffmanTablesWithTooManyCodesAreRefused) {
    std::string error;
    auto image = std::dynamic_pointer_cast<ImageAsset>(Decode("sprite", TinyJpeg(), error));
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Width(), 8);
    EXPECT_EQ(image->Height(), 8);
    std::vector<uint8_t> grey;
    // Zero coefficients decode to the JPEG mid level, 128, in each of the 64 pixels.
    for (int i = 0; i < 64; ++i) grey.insert(grey.end(), {128, 128, 128, 255});
    EXPECT_EQ(image->Pixels(), grey);

    // 510 codes for a table of 256 symbols: the decoder would write past its tables.
    std::vector<uint8_t> tooMany(16, 0);
    // Entries 14 and 15 count the 15-bit and 16-bit codes. A count is a single byte, so at least
    // two entries are needed to pass 256.
    tooMany[14] = 255;
    tooMany[15] = 255;
    // Also behind fill bytes before the start marker, which the decoder skips.
    std::vector<uint8_t> filled = TinyJpeg(tooMany);
    filled.insert(filled.begin(), 0xFF);
    for (const auto& bytes : {TinyJpeg(tooMany), filled}) {
        EXPECT_FALSE(Decode("sprite", bytes, error));
        EXPECT_NE(
            error.find("Assets/T/x is not a valid JPEG image: JPEG Huffman table has more than 256 codes"),
            std::string::npos)
            << error;
    }

    // The decoder would read the missing table from uninitialised memory.
    EXPECT_FALSE(Decode("sprite", TinyJpeg({}, false), error));
    EXPECT_NE(error.find("a JPEG scan uses a Huffman table the file does not define"), std::string::npos)
        << error;
}

// The length is samples divided by rate: 110250 / 44100 = 2.5 seconds.
TEST(DecodersTest, AudioFactsComeFromTheOggHeaders) {
    std::string error;
    auto clip =
        std::dynamic_pointer_cast<AudioClipAsset>(Decode("audio", testing::TinyOgg(2, 44100, 110250), error));
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_DOUBLE_EQ(clip->Length(), 2.5);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* errorPart;
    };
    // Each damage leads to a different refusal. Flipping byte 40 leaves the leading signature
    // intact, so the data still passes as Ogg and the page itself is refused. The empty input must
    // be refused without reading a first byte.
    const std::vector<Case> cases = {
        {"truncated last page", [](auto& b) { b.pop_back(); }, "truncated"},
        {"flipped first page", [](auto& b) { b[40] ^= 1; }, "no valid first page"},
        {"not ogg", [](auto& b) { b[0] = 'X'; }, "not an Ogg file"},
        {"empty", [](auto& b) { b.clear(); }, "not an Ogg file"},
    };
    for (const auto& c : cases) {
        auto bytes = testing::TinyOgg(1, 22050, 1000);
        c.damage(bytes);
        OggVorbisInfo info;
        EXPECT_FALSE(ReadOggVorbisInfo(bytes, info, error)) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    }
}

// The record needs no base class, because the hook hands it over inside a std::any. The default of
// 0 differs from the 3 in the JSON, so an unfilled record would be noticed.
struct GameConfig {
    int speed = 0;
};

TEST(DecodersTest, DataAssetsKeepTheJsonAndBuildRegisteredRecords) {
    // A local registry keeps the GameConfig hook out of the default one that other tests share. It
    // needs the built-in decoders registered before "data" can be found.
    AssetTypeRegistry registry;
    RegisterBuiltinAssetDecoders(registry);
    registry.RegisterDataRecordType(
        "GameConfig", [](const nlohmann::json& record, std::string& error) -> std::any {
            // The key is tested before it is read, since operator[] on a const json has no defined
            // result for a missing key. Setting the error and returning an empty any is how the
            // hook refuses a record.
            if (!record.contains("speed")) {
                error = "speed is missing";
                return {};
            }
            return std::make_shared<GameConfig>(GameConfig{record["speed"].get<int>()});
        });
    const AssetDecoder* decoder = registry.FindDecoder("data");
    ASSERT_NE(decoder, nullptr);
    std::string error;
    auto asset = std::dynamic_pointer_cast<DataAsset>(
        DecodeWith(*decoder, R"({"$type":"GameConfig","speed":3})", "Assets/D/C.asset", error));
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(asset->RecordType(), "GameConfig");
    ASSERT_TRUE(asset->TypedRecord<GameConfig>());
    EXPECT_EQ(asset->TypedRecord<GameConfig>()->speed, 3);
    // The raw JSON stays available beside the typed record built from it.
    EXPECT_EQ(asset->Record()["speed"], 3);

    EXPECT_FALSE(DecodeWith(*decoder, R"({"$type":"GameConfig"})", "Assets/D/C.asset", error));
    EXPECT_NE(error.find("speed is missing"), std::string::npos) << error;
    EXPECT_FALSE(DecodeWith(*decoder, "{\"a\":", "Assets/D/C.asset", error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    // Untyped records and the other JSON types decode without a hook.
    auto material =
        DecodeWith(*registry.FindDecoder("material"), R"({"shader":"Unlit"})", "Assets/M/a.mat", error);
    ASSERT_TRUE(material) << error;
}

}  // namespace
}  // namespace tessary
