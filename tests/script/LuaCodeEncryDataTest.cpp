// [script] repository records: bzip2 (also streams made by the bzip2 tool), RC4, UTF-16LE, decode-once,
// and clear errors naming the module for every kind of damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScriptTestUtil.h"
#include "script/LuaCodeEncryData.h"
#include "script/RC4Crypto.h"
#include "script/TextEncoding.h"

namespace tessary::test {
namespace {

// Follows script text through the record format and back: UTF-8 to UTF-16LE, then bzip2, then RC4,
// and the reverse when LuaCode is read. Utf16, Compress and Encipher apply one layer each, so a
// test can damage a chosen layer and wrap the result with Record. A record decodes on first read,
// caches the text and drops its cipher bytes. Damage is remembered as an error, whereas a missing
// pass leaves the bytes for a later try. The sample includes an emoji, which takes a surrogate
// pair in UTF-16.
const std::string kChinese = "-- 主界面\nlocal title = \"欢迎来到游戏 🎮\"\nreturn title\n";

class LuaCodeEncryDataTest : public ReaderTest {};

// A record holding arbitrary (possibly damaged) cipher bytes.
LuaCodeEncryData Record(std::string key, std::vector<std::uint8_t> datas) {
    LuaCodeEncryData r;
    r.FunctionKey = std::move(key);
    r._Datas = std::move(datas);
    return r;
}

std::vector<std::uint8_t> Utf16(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::string error;
    // Non-fatal because gtest's ASSERT macros need a function returning void; after a failure the
    // caller still gets whatever is in out.
    EXPECT_TRUE(text_encoding::Utf8ToUtf16Le(text, out, error)) << error;
    return out;
}

// Adds the outermost layer under the pass the records are decoded with, so a fault placed in an
// inner layer is what the decoder meets.
std::vector<std::uint8_t> Encipher(std::vector<std::uint8_t> bytes) {
    return *RC4Crypto::RC4()->EncryptEx(bytes, kTestPass);
}

TEST_F(LuaCodeEncryDataTest, EncodedRecordsDecodeOnceToTheSourceText) {
    const LuaCodeEncryData record = LuaCodeEncryData::Encode("UI.Main", kChinese, kTestPass);
    EXPECT_EQ(record.FunctionKey, "UI.Main");
    // Guards the begin() + 3 below, which would run past the end of a shorter vector.
    ASSERT_GT(record._Datas.size(), 3u);
    EXPECT_NE(std::string(record._Datas.begin(), record._Datas.begin() + 3), "BZh") << "enciphered";
    // Has to come before the first LuaCode() call, which empties _Datas.
    EXPECT_EQ(LuaCodeEncryData::Decompress(*RC4Crypto::RC4()->DecryptEx(record._Datas, kTestPass)),
              Utf16(kChinese))
        << "UTF-16LE in one bzip2 stream";

    EXPECT_FALSE(record.IsDecoded());
    // The record is const, yet this call fills the cache and empties _Datas; reading is not free
    // of side effects.
    EXPECT_EQ(record.LuaCode(), kChinese);
    EXPECT_TRUE(record._Datas.empty()) << "the cipher text is dropped after the first read";
    EXPECT_EQ(record.LuaCode(), kChinese) << "later reads use the cache";
}

TEST_F(LuaCodeEncryDataTest, StreamsMadeByTheBzip2ToolDecompress) {
    TempDir dir;
    std::string big;
    // Gives 457,780 UTF-16 units, or 915,560 bytes. A bzip2 block at level 9 holds at most
    // 900,000, so this text needs more than one block.
    for (int i = 0; i < 20000; ++i)
        big += "local v" + std::to_string(i) + " = '值" + std::to_string(i) + "'\n";
    for (const std::string& text : {kChinese, big}) {
        const std::vector<std::uint8_t> utf16 = Utf16(text);
        WriteFile(dir / "module.bin", std::string(utf16.begin(), utf16.end()));
        // -k keeps the input and -f overwrites module.bin.bz2, which already exists on the second
        // pass of the loop. The tool must be on the PATH.
        ASSERT_EQ(std::system(("bzip2 -kf9 " + (dir / "module.bin")).c_str()), 0);
        const std::string made = ReadFile(dir / "module.bin.bz2");
        ASSERT_EQ(made.substr(0, 3), "BZh");
        EXPECT_EQ(LuaCodeEncryData::Decompress(Bytes(made)), utf16);

        // Through a whole record, as the repository stores it.
        const LuaCodeEncryData record = Record("Big", Encipher(Bytes(made)));
        EXPECT_EQ(record.LuaCode(), text);
    }
    // And ours decompresses with the tool.
    const std::vector<std::uint8_t> ours = LuaCodeEncryData::Compress(Utf16(kChinese));
    WriteFile(dir / "ours.bz2", std::string(ours.begin(), ours.end()));
    // The tool names its output by dropping ".bz2", hence the read of "ours" below.
    ASSERT_EQ(std::system(("bzip2 -dkf " + (dir / "ours.bz2")).c_str()), 0);
    EXPECT_EQ(Bytes(ReadFile(dir / "ours")), Utf16(kChinese));
    // Empty input stays empty in both directions: no bzip2 header is written and none is demanded.
    EXPECT_TRUE(LuaCodeEncryData::Compress({}).empty());
    EXPECT_TRUE(LuaCodeEncryData::Decompress({}).empty());
}

TEST_F(LuaCodeEncryDataTest, DamagedRecordsReportTheModuleAndTheProblem) {
    const std::vector<std::uint8_t> good = LuaCodeEncryData::Encode("App.Good", kChinese, kTestPass)._Datas;
    const std::vector<std::uint8_t> compressed = LuaCodeEncryData::Compress(Utf16(kChinese));
    std::vector<std::uint8_t> flipped = compressed;
    // Hits the middle so that the "BZh" header survives; the stream is recognised first and found
    // corrupt later.
    flipped[flipped.size() / 2] ^= 0x55;
    std::vector<std::uint8_t> oddUtf16 = Utf16("return 1");
    // Eight characters make 16 bytes; 15 remain, so the last unit is cut in half.
    oddUtf16.pop_back();
    std::vector<std::uint8_t> loneSurrogate = Utf16("return '");
    // Little-endian 00 D8 is U+D800, a high surrogate; the quote after it is not the low surrogate
    // it needs.
    loneSurrogate.insert(loneSurrogate.end(), {0x00, 0xD8, '\'', 0});
    std::vector<std::uint8_t> trailing = compressed;
    trailing.push_back(0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> datas;
        const char* problem;
    };
    // The truncated case cuts the enciphered bytes. RC4 is a stream cipher, so the first half
    // still deciphers to the first half of the bzip2 stream, and the error is about length rather
    // than a bad header.
    const Case cases[] = {
        {"wrong pass", *RC4Crypto::RC4()->EncryptEx(compressed, "NotThePassword!!"), "not a bzip2 stream"},
        {"truncated",
         std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "truncated"},
        {"corrupted", Encipher(flipped), "corrupt"},
        {"trailing bytes", Encipher(trailing), "after the end"},
        {"odd UTF-16", Encipher(LuaCodeEncryData::Compress(oddUtf16)), "odd byte count"},
        {"lone surrogate", Encipher(LuaCodeEncryData::Compress(loneSurrogate)), "unpaired high surrogate"},
    };
    for (const Case& c : cases) {
        const LuaCodeEncryData record = Record(std::string("App.") + c.name, c.datas);
        std::string text;
        std::string error;
        EXPECT_FALSE(record.TryGetLuaCode(text, error)) << c.name;
        EXPECT_NE(error.find(std::string("'App.") + c.name + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.name << ": " << error;
        // The failure is kept: the record does not pretend to decode later.
        EXPECT_THROW(record.LuaCode(), LuaCodeDecodeError) << c.name;
        EXPECT_TRUE(record.HasDecodeError());
    }
}

TEST_F(LuaCodeEncryDataTest, TheRc4PassComesFromTheSettingsAndIsRequired) {
    const LuaCodeEncryData record = LuaCodeEncryData::Encode("App.A", "return 1", kTestPass);
    EXPECT_EQ(LuaCodeEncryData::LuaCodeDataEncrypPassWord(), kTestPass);
    // Replaces the settings with an empty object, which takes the pass away after the record was
    // encoded.
    Settings::Current().Load(nlohmann::json::object());
    std::string text;
    std::string error;
    EXPECT_FALSE(record.TryGetLuaCode(text, error));
    EXPECT_NE(error.find("/scripts/rc4Pass"), std::string::npos) << error;
    EXPECT_FALSE(record._Datas.empty()) << "nothing was consumed";
    LuaCodeEncryData::SetPassWord(kTestPass);
    // The earlier failure was not stored, unlike damage: once a pass is set, the same record
    // decodes.
    EXPECT_EQ(record.LuaCode(), "return 1");
}

TEST_F(LuaCodeEncryDataTest, DecompressionIsBounded) {
    // 80 MiB of zeros compress to a few hundred bytes: a record must not expand without limit.
    const std::vector<std::uint8_t> zeros(80u << 20, 0);
    const std::vector<std::uint8_t> bomb = LuaCodeEncryData::Compress(zeros);
    // Confirms the premise that 83,886,080 zero bytes (80 << 20) shrink below 10,000, so the size
    // of the input alone cannot reveal the expansion.
    ASSERT_LT(bomb.size(), 10000u);
    // Uses try and catch instead of EXPECT_THROW because the message must name the size limit, not
    // some other decode error.
    try {
        LuaCodeEncryData::Decompress(bomb);
        ADD_FAILURE() << "expected an error";
    } catch (const LuaCodeDecodeError& e) {
        EXPECT_NE(std::string(e.what()).find("expands beyond"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tessary::test
