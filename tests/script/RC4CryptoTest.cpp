// [script] RC4: the standard keystream (RFC 6229), the self-inverse transform, pass strings as UTF-16LE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestUtil.h"
#include "script/RC4Crypto.h"

namespace tessary::test {
namespace {

// Turns pairs of hex digits into bytes, so "0102" gives 1 and 2. The loop condition drops an
// unpaired last digit, and std::stoi throws if a pair does not begin with a number.
std::vector<std::uint8_t> Hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// One row of expected output: key and keystream are hex text, and offset counts keystream bytes
// from the start. Each keystream holds 16 bytes.
struct Rfc6229Case {
    const char* key;
    std::size_t offset;
    const char* keystream;
};

// RFC 6229, section 2: keystream bytes at the given offsets for two of its keys.
const Rfc6229Case kRfc6229[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
    {"0102030405", 4080, "068326a2118416d21f9d04b2cd1ca050"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
    {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
    {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
};

// RC4 combines data with its keystream by XOR, so transforming zeros leaves the keystream itself
// in the buffer.
TEST(RC4CryptoTest, KeystreamMatchesRfc6229) {
    for (const Rfc6229Case& c : kRfc6229) {
        // The cipher cannot jump ahead, so the buffer covers all bytes up to the wanted 16: offset
        // 4096 needs 4112 bytes.
        std::vector<std::uint8_t> zeros(c.offset + 16, 0);
        RC4Crypto::Transform(zeros, Hex(c.key));
        const std::vector<std::uint8_t> stream(zeros.begin() + static_cast<std::ptrdiff_t>(c.offset),
                                               zeros.end());
        EXPECT_EQ(stream, Hex(c.keystream)) << "key " << c.key << " offset " << c.offset;
    }
}

TEST(RC4CryptoTest, PassStringsKeyWithTheirUtf16LeBytesAndTheTransformIsSelfInverse) {
    const std::vector<std::uint8_t> key = RC4Crypto::PassBytes("Ab密");
    // Each of these characters takes two bytes, low byte first: the last one is U+5BC6 and gives
    // C6 5B.
    EXPECT_EQ(key, (std::vector<std::uint8_t>{'A', 0, 'b', 0, 0xC6, 0x5B}));
    EXPECT_EQ(RC4Crypto::PassBytes(kTestPass).size(), 32u) << "16 characters give a 32-byte key";

    const std::vector<std::uint8_t> data = Bytes("local x = '热更新' return x");
    const auto enciphered = RC4Crypto::RC4()->EncryptEx(data, kTestPass);
    ASSERT_TRUE(enciphered);
    // EncryptEx must equal a plain Transform keyed with PassBytes, so the expected text is built
    // by that route.
    std::vector<std::uint8_t> expected = data;
    RC4Crypto::Transform(expected, RC4Crypto::PassBytes(kTestPass));
    EXPECT_EQ(*enciphered, expected);
    // Needed because a transform that did nothing would also pass the round trips below.
    EXPECT_NE(*enciphered, data);
    EXPECT_EQ(RC4Crypto::RC4()->DecryptEx(*enciphered, kTestPass), data);
    // Encrypting twice with one pass restores the data, since the second XOR with the same
    // keystream cancels the first.
    EXPECT_EQ(RC4Crypto::RC4()->EncryptEx(*RC4Crypto::RC4()->EncryptEx(data, "other"), "other"), data);

    EXPECT_FALSE(RC4Crypto::RC4()->EncryptEx(data, "")) << "no pass, no key";
    // No data is not a failure: the result holds a value, which is an empty vector.
    EXPECT_EQ(RC4Crypto::RC4()->EncryptEx({}, kTestPass), std::vector<std::uint8_t>{});
}

TEST(RC4CryptoTest, GetKeyIsTheKeySchedule) {
    const std::vector<std::uint8_t> key = Hex("0102030405");
    const std::vector<std::uint8_t> state = RC4Crypto::GetKey(key, 256);
    ASSERT_EQ(state.size(), 256u);
    // A permutation of 0..255, as the key schedule leaves it...
    std::vector<int> seen(256, 0);
    // With 256 entries, finding every value exactly once proves that the state is a permutation.
    for (std::uint8_t s : state) ++seen[s];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
    // ...whose first output byte is the keystream's: S[(S[1] + S[S[1]]) mod 256] after the first swap.
    std::vector<std::uint8_t> s = state;
    // j is read before the swap, because the swap overwrites s[1]. The cast to a byte in the next
    // check does the mod 256, and 0xb2 is the first keystream byte listed for this key above.
    const std::uint8_t j = s[1];
    std::swap(s[1], s[j]);
    EXPECT_EQ(s[static_cast<std::uint8_t>(s[1] + s[j])], 0xb2);
    // A state of length zero is refused with an exception.
    EXPECT_THROW(RC4Crypto::GetKey(key, 0), std::invalid_argument);
}

}  // namespace
}  // namespace tessary::test
