// [net] ByteBuffer: the field encodings the game server speaks, reads past the end, the scramble,
// and the same buffer driven from scripts (byte strings with zero bytes, LuaByteBuffer values).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "net/ByteBuffer.h"
#include "net/Converter.h"
#include "net/NetTypes.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"

namespace tessary::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the given writes on a new buffer, which starts in write mode, and returns the resulting
// bytes for comparison.
Bytes Written(const std::function<void(ByteBuffer&)>& write) {
    ByteBuffer b;
    write(b);
    return b.ToBytes();
}

TEST(ByteBufferTest, EachFieldIsWrittenInTheServersByteOrder) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        Bytes bytes;
    };
    // Integers go out most significant byte first: 258 is 0x0102 and becomes 01 02. Floating point
    // goes the other way round: 1.0f is 0x3F800000 and becomes 00 00 80 3F. The counts are also
    // least significant first, with 2 bytes for a string and 4 for a byte array.
    const Case cases[] = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}},
        {"short", [](ByteBuffer& b) { b.WriteShort(258); }, {0x01, 0x02}},
        {"int", [](ByteBuffer& b) { b.WriteInt(1); }, {0, 0, 0, 1}},
        {"negative int", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"float", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"double", [](ByteBuffer& b) { b.WriteDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"string: count least significant first", [](ByteBuffer& b) { b.WriteString("ab"); }, {0x02, 0x00, 'a', 'b'}},
        {"string with a zero byte", [](ByteBuffer& b) { b.WriteString(std::string("a\0b", 3)); }, {3, 0, 'a', 0, 'b'}},
        {"bytes: count least significant first", [](ByteBuffer& b) { b.WriteBytes({9, 8}); }, {2, 0, 0, 0, 9, 8}},
        {"buffer: the whole array, whatever its Length",
         [](ByteBuffer& b) { b.WriteBuffer(LuaByteBuffer({1, 2, 3}, 1)); },
         {1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.name;
}

// Reading is not the mirror of writing: here the counts are most significant first, 00 02 for the
// string and 00 00 00 02 for the bytes. Feeding a buffer's own written strings back to a reader
// would therefore misread their counts.
TEST(ByteBufferTest, ReadsUseTheirOwnByteOrders) {
    ByteBuffer b(Bytes{0xAB, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8,     // byte short int long
                       0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                // float double
                       0x00, 0x02, 'a', 'b', 0, 0, 0, 2, 9, 8, 0x77, 0x66});               // string bytes rest
    EXPECT_EQ(b.ReadByte(), 0xAB);
    EXPECT_EQ(b.ReadShort(), 258);
    EXPECT_EQ(b.ReadInt(), -2);
    EXPECT_EQ(b.ReadLong(), 0x0102030405060708);
    EXPECT_EQ(b.ReadFloat(), 1.0f);
    EXPECT_EQ(b.ReadDouble(), 1.0);
    EXPECT_EQ(b.ReadString(), "ab");
    EXPECT_EQ(b.ReadBytes(), (Bytes{9, 8}));
    // ReadBuffer takes no count. It returns whatever has not been read yet, here the last two
    // bytes, and leaves nothing.
    const LuaByteBuffer rest = b.ReadBuffer();
    EXPECT_EQ(rest.buffer, (Bytes{0x77, 0x66}));
    EXPECT_EQ(rest.Length, 2);
    EXPECT_EQ(b.Remaining(), 0u);
}

TEST(ByteBufferTest, FloatsRoundTripExactly) {
    // The values include fractions without an exact binary form, a very small number and infinity.
    // They are compared for equality without a tolerance, so a single changed bit is noticed. NaN
    // would not work here because it never equals itself.
    for (const float v : {0.1f, -3.75f, 1e-30f, 123456.789f, INFINITY}) {
        ByteBuffer w;
        w.WriteFloat(v);
        w.WriteDouble(static_cast<double>(v) / 3);
        ByteBuffer r(w.ToBytes());
        EXPECT_EQ(r.ReadFloat(), v);
        EXPECT_EQ(r.ReadDouble(), static_cast<double>(v) / 3);
    }
}

TEST(ByteBufferTest, ShortDataAndWrongModesRaiseClearErrors) {
    // Three bytes are one too few for an int. The following ReadShort must still see the first two
    // zeros, which proves that the position did not move.
    ByteBuffer three(Bytes{0, 0, 1});
    EXPECT_THROW(three.ReadInt(), std::out_of_range);
    EXPECT_EQ(three.ReadShort(), 0) << "a failed read consumes nothing";
    // Four 0xFF bytes read as the count -1.
    EXPECT_THROW(ByteBuffer(Bytes{0xFF, 0xFF, 0xFF, 0xFF}).ReadBytes(), std::out_of_range) << "negative count";
    EXPECT_THROW(ByteBuffer(Bytes{0}).ReadString(), std::out_of_range) << "no room for the count";
    // Counts larger than what remains give what remains.
    EXPECT_EQ(ByteBuffer(Bytes{0, 9, 'x', 'y'}).ReadString(), "xy");
    EXPECT_EQ(ByteBuffer(Bytes{0, 0, 0, 9, 7}).ReadBytes(), Bytes{7});

    // The constructor decides the mode: given bytes the buffer reads, given nothing it writes.
    // Using the wrong mode raises logic_error, while missing data raises out_of_range, so callers
    // can tell the two apart.
    ByteBuffer reader(Bytes{1});
    EXPECT_THROW(reader.WriteByte(1), std::logic_error);
    EXPECT_THROW(reader.ToBytes(), std::logic_error);
    ByteBuffer writer;
    EXPECT_THROW(writer.ReadByte(), std::logic_error);
    // After Close the written bytes are gone for the caller as well, so ToBytes has to be called
    // before it.
    writer.Close();
    EXPECT_THROW(writer.WriteByte(1), std::logic_error);
    EXPECT_THROW(writer.ToBytes(), std::logic_error);
}

TEST(ByteBufferTest, AViewReadsTheBytesItIsGivenAndItsCopiesOwnTheirs) {
    // The layout is a string count of 2, the characters 'h' and zero, the int 7 in four bytes and
    // one spare byte, nine bytes in total.
    Bytes shared{0, 2, 'h', 0, 0, 0, 0, 7, 9};
    // The view keeps pointing at the caller's block, so the block must outlive it and stay
    // unchanged while it is being read.
    ByteBuffer view(shared.data(), shared.size());
    EXPECT_EQ(view.ReadString(), std::string("h\0", 2)) << "zero bytes are kept";
    // The copy is made after the string was read, so it starts at offset 4, where the int begins.
    ByteBuffer copy(view);
    ByteBuffer source(shared.data(), shared.size());
    // Moving from a view also gives a buffer with its own bytes. This one was never read, so after
    // the overwrite below it still returns the leading 00 02.
    ByteBuffer moved(std::move(source));
    ByteBuffer assigned;
    assigned = view;
    // The block the views read from is reused: only the views still see it.
    std::fill(shared.begin(), shared.end(), 0xEE);
    EXPECT_EQ(copy.ReadInt(), 7) << "a copy keeps the read position and its own bytes";
    EXPECT_EQ(assigned.ReadInt(), 7);
    EXPECT_EQ(moved.ReadShort(), 2);
    EXPECT_EQ(view.ReadInt(), static_cast<std::int32_t>(0xEEEEEEEE));
    // Four bytes for the string and four for the int leave one of the nine.
    EXPECT_EQ(copy.Remaining(), 1u);
    EXPECT_THROW(view.WriteByte(1), std::logic_error) << "a view is in read mode";
    view.Close();
    EXPECT_EQ(view.Remaining(), 0u);
    EXPECT_THROW(view.ReadByte(), std::logic_error);

    // A null pointer is accepted together with length 0. The result is a readable buffer at its
    // end, not a closed one, hence out_of_range and not logic_error.
    ByteBuffer empty(nullptr, 0);  // an empty body
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_THROW(empty.ReadByte(), std::out_of_range);
    EXPECT_EQ(empty.ReadBuffer().buffer, Bytes{});
}

// The count has 16 bits, so 65535 bytes is the longest string that fits. One byte more must be
// refused before the count or any content is added, because a partial write would spoil the fields
// that follow.
TEST(ByteBufferTest, AStringTooLongForItsCountIsRefusedAndNothingIsWritten) {
    ByteBuffer b;
    b.WriteByte(7);
    b.WriteString(std::string(65535, 'x'));
    EXPECT_EQ(b.ToBytes().size(), 1u + 2 + 65535);
    EXPECT_THROW(b.WriteString(std::string(65536, 'x')), std::length_error);
    EXPECT_EQ(b.ToBytes().size(), 1u + 2 + 65535);
}

// The token is static and shared by all buffers. The destructor clears it so that tests running
// afterwards do not get scrambled output.
class ScrambleTest : public ::testing::Test {
protected:
    ~ScrambleTest() override { ByteBuffer::ClearToken(); }
    const Bytes token{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
};

// Undoes the scramble as the server does.
Bytes Unscramble(const Bytes& wire, const Bytes& token) {
    // The first byte on the wire is the offset into the token, so the message starts at index 1.
    // With offset 2, the first message byte is XORed with token[2], the next with token[3], and so
    // on for at most six bytes.
    Bytes plain(wire.begin() + 1, wire.end());
    for (std::size_t i = 0; i < 6 && i < plain.size(); ++i) plain[i] ^= token[wire[0] + i];
    return plain;
}

// Without a token, ToEncrypt adds no offset byte either, so the message keeps its length.
TEST_F(ScrambleTest, WithoutATokenNothingChanges) {
    ByteBuffer::ClearToken();
    ByteBuffer b;
    b.WriteInt(5);
    b.ToEncrypt();
    EXPECT_EQ(b.ToBytes(), (Bytes{0, 0, 0, 5}));
}

TEST_F(ScrambleTest, TheOffsetByteLeadsAndConsecutiveOffsetsDiffer) {
    ByteBuffer::SetToken(token);
    const Bytes message{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // No byte can equal -1, so the first round passes the comparison with the previous offset.
    int previous = -1;
    for (int i = 0; i < 50; ++i) {
        ByteBuffer b;
        b.WriteBuffer(LuaByteBuffer(message));
        b.ToEncrypt();
        const Bytes wire = b.ToBytes();
        ASSERT_EQ(wire.size(), message.size() + 1);
        // With 10 token bytes the offset may be at most 3. The six bytes used then end at index 3
        // + 5 = 8, inside the token.
        EXPECT_LE(wire[0], token.size() - 7);
        EXPECT_NE(wire[0], previous);
        EXPECT_EQ(wire[0], ByteBuffer::LastTokenKey());
        previous = wire[0];
        EXPECT_EQ(Unscramble(wire, token), message);
        // The offset byte shifts everything by one, so index 7 on the wire corresponds to index 6
        // of the message.
        EXPECT_EQ(Bytes(wire.begin() + 7, wire.end()), Bytes(message.begin() + 6, message.end()))
            << "only the first six bytes are scrambled";
    }
}

// A message shorter than six bytes is scrambled as far as it goes, and an empty one still carries
// its offset byte.
TEST_F(ScrambleTest, ShortAndEmptyMessages) {
    ByteBuffer::SetToken(token);
    ByteBuffer shortOne;
    shortOne.WriteShort(0x0102);
    shortOne.ToEncrypt();
    const Bytes wire = shortOne.ToBytes();
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_EQ(wire[1], 0x01 ^ token[wire[0]]);
    EXPECT_EQ(wire[2], 0x02 ^ token[wire[0] + 1]);
    ByteBuffer empty;
    empty.ToEncrypt();
    EXPECT_EQ(empty.ToBytes().size(), 1u);
}

TEST_F(ScrambleTest, TokensAreCheckedAndLongOnesKeepTheOffsetInOneByte) {
    // The offset range is the token's length minus 7, so 7 bytes would leave a single offset and
    // consecutive messages could not differ. Eight bytes is the minimum.
    EXPECT_THROW(ByteBuffer::SetToken(Bytes(7, 1)), std::invalid_argument);
    ByteBuffer::SetToken(Bytes(8, 1));  // two offsets: 0 and 1
    for (int i = 0; i < 10; ++i) {
        ByteBuffer b;
        b.ToEncrypt();
        EXPECT_LE(b.ToBytes()[0], 1);
    }
    // By length alone this token would permit offsets up to 993, but the wire has a single byte
    // for the offset, so it has to stay at 255 or below.
    Bytes longToken(1000);
    for (std::size_t i = 0; i < longToken.size(); ++i) longToken[i] = static_cast<std::uint8_t>(i * 7);
    ByteBuffer::SetToken(longToken);
    for (int i = 0; i < 200; ++i) {
        ByteBuffer b;
        b.WriteInt(0x11223344);
        b.ToEncrypt();
        EXPECT_EQ(Unscramble(b.ToBytes(), longToken), (Bytes{0x11, 0x22, 0x33, 0x44}));
    }
}

TEST(ConverterTest, ByteOrders) {
    EXPECT_EQ(Converter::swapByteOrder(std::uint32_t{0x01020304}), 0x04030201u);
    EXPECT_EQ(Converter::swapByteOrder(std::uint16_t{0x0102}), 0x0201);
    EXPECT_EQ(Converter::swapByteOrder(std::int64_t{0x0102030405060708}), 0x0807060504030201);
    // A double with its bytes swapped is just a bit pattern without a useful value, so the check
    // is that swapping twice restores the number.
    EXPECT_EQ(Converter::swapByteOrder(Converter::swapByteOrder(3.5)), 3.5);
    // The expected values depend on the machine. On a little-endian one, GetBigEndian reverses the
    // bytes and GetLittleEndian leaves them alone; on a big-endian one it is the other way round.
    const bool little = std::endian::native == std::endian::little;
    EXPECT_EQ(Converter::GetBigEndian(std::int32_t{1}), little ? 0x01000000 : 1);
    EXPECT_EQ(Converter::GetLittleEndian(std::int32_t{1}), little ? 1 : 0x01000000);
    EXPECT_EQ(Converter::GetBigEndian(Converter::GetBigEndian(1.25f)), 1.25f);
}

TEST(ByteBufferScriptTest, ScriptsWriteAndReadEveryFieldAsByteStrings) {
    ScopedLogCapture log;
    // The script reaches ByteBuffer and LuaByteBuffer through the native table, which relies on
    // this registration.
    RegisterNetTypes();
    LuaEnv env;
    // The numbers take 1 + 2 + 4 + 8 + 4 + 8 = 27 bytes, so in Lua's counting from 1 the string
    // count is at 28 and 29, its text at 30 to 32, the bytes count at 33 to 36 and the data from
    // 37 on. The script reverses just the two counts. The whole is 41 bytes, and the final 3 are
    // left for ReadBuffer.
    const LuaResult r = env.DoString(R"(
        local B = native.ByteBuffer
        local w = B()
        w:WriteByte(255) w:WriteShort(65535) w:WriteInt(-7) w:WriteLong(math.mininteger)
        w:WriteFloat(0.5) w:WriteDouble(-2.25) w:WriteString('a\0b') w:WriteBytes('\0\1')
        w:WriteBuffer(native.LuaByteBuffer('xyz'))
        local bytes = w:ToBytes()
        assert(type(bytes) == 'string' and #bytes == 1 + 2 + 4 + 8 + 4 + 8 + 5 + 6 + 3, #bytes)
        -- The string and bytes counts were written least significant first: read back, the
        -- counts come out most significant first, so turn them round for the reader.
        local s = bytes:sub(29, 29) .. bytes:sub(28, 28)
        local fixed = bytes:sub(1, 27) .. s .. bytes:sub(30, 32) .. bytes:sub(36, 36) .. bytes:sub(35, 35)
            .. bytes:sub(34, 34) .. bytes:sub(33, 33) .. bytes:sub(37)
        local r = B(fixed)
        assert(r:ReadByte() == 255 and r:ReadShort() == 65535 and r:ReadInt() == -7)
        assert(r:ReadLong() == math.mininteger and r:ReadFloat() == 0.5 and r:ReadDouble() == -2.25)
        assert(r:ReadString() == 'a\0b')
        assert(r:ReadBytes() == '\0\1')
        local rest = r:ReadBuffer()
        assert(rest.buffer == 'xyz' and rest.Length == 3)
        local ok, err = pcall(r.ReadByte, r)
        assert(not ok and tostring(err):find('end of data'), tostring(err))
        ok, err = pcall(B.SetToken, 'short')
        assert(not ok and tostring(err):find('at least 8 bytes'), tostring(err))
        return true
    )");
    // A failed assert in the script makes the result not ok, and its message is printed here.
    ASSERT_TRUE(r.ok) << r.error;
}

}  // namespace
}  // namespace tessary::test
