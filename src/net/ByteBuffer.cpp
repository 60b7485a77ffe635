/*
 * Builds and parses message bodies as a plain run of bytes, with no type marks, so the reader must
 * ask for fields in the order they were written. A buffer is in write, read or closed mode, and
 * the guards throw when an operation does not fit. Writing appends to `stream_`; reading moves
 * `position_` through either owned bytes or a view of bytes held elsewhere. ToEncrypt is the last
 * step before ToBytes: it scrambles the start of the body with a token that all buffers share.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

#include "net/Converter.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

// The scramble state shared by every buffer (main thread only).
struct TokenState {
    // Replaced whole by SetToken; ToEncrypt reads six consecutive bytes of it from the drawn
    // offset.
    std::vector<std::uint8_t> token;
    bool set = false;
    std::mt19937 random{0};
    // The offset drawn last, by whichever buffer. The next draw must differ from it.
    std::uint8_t tokenKey = 0;
};

// A static local is built on first use, so it is ready even for code that runs during static
// initialisation.
TokenState& Token() {
    static TokenState state;
    return state;
}

// How many body bytes are scrambled; the rest of the message stays as written.
constexpr std::size_t kScrambledBytes = 6;
// The offset travels in one byte, so offsets above 255 are never drawn.
constexpr std::size_t kMaxOffset = 255;
// Eight bytes give the offsets 0 and 1 in ToEncrypt (8 - 7 = 1), the fewest from which a different
// one can always be drawn.
constexpr std::size_t kMinTokenBytes = 8;

// Copies the bytes out instead of casting the pointer, since a field may start at an unaligned
// address, and swaps them when the wanted order is not the host's.
template <class T>
T FromBytes(const std::uint8_t* p, bool bigEndian) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    const bool hostBig = std::endian::native == std::endian::big;
    return bigEndian == hostBig ? v : Converter::Swap(v);
}

}  // namespace

ByteBuffer::ByteBuffer() : mode_(Mode::Write) {}

ByteBuffer::ByteBuffer(std::vector<std::uint8_t> data) : stream_(std::move(data)), mode_(Mode::Read) {}

ByteBuffer::ByteBuffer(const ByteBuffer& other) : mode_(other.mode_) { Assign(other); }

// A view cannot be taken over, because its bytes belong to someone else; it is copied, so the new
// buffer does not depend on that owner.
ByteBuffer::ByteBuffer(ByteBuffer&& other) : mode_(other.mode_) {
    if (other.view_) {
        Assign(other);
    } else {
        stream_ = std::move(other.stream_);
        position_ = other.position_;
    }
}

// The self test matters: Assign would otherwise copy the buffer's bytes onto themselves.
ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        mode_ = other.mode_;
        Assign(other);
    }
    return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) {
    if (this == &other) return *this;
    mode_ = other.mode_;
    if (other.view_) {
        Assign(other);
    } else {
        stream_ = std::move(other.stream_);
        // Any earlier view of this buffer is dropped, or it would stand beside the bytes just
        // moved in.
        view_ = nullptr;
        viewSize_ = 0;
        position_ = other.position_;
    }
    return *this;
}

// Leaves this buffer owning its bytes whatever the source used, and keeps the read position, so a
// copy goes on reading where the original stood. The mode is left to the callers.
void ByteBuffer::Assign(const ByteBuffer& other) {
    if (other.view_) {
        stream_.assign(other.view_, other.view_ + other.viewSize_);
    } else {
        stream_ = other.stream_;
    }
    view_ = nullptr;
    viewSize_ = 0;
    position_ = other.position_;
}

// Called before anything is changed, so a refused operation leaves the buffer as it was.
// `operation` only names the caller in the message.
void ByteBuffer::RequireWrite(const char* operation) const {
    if (mode_ == Mode::Write) return;
    throw std::logic_error(std::string("ByteBuffer.") + operation +
                           (mode_ == Mode::Closed ? ": the buffer is closed" : ": the buffer is in read mode"));
}

void ByteBuffer::RequireRead(const char* operation) const {
    if (mode_ == Mode::Read) return;
    throw std::logic_error(std::string("ByteBuffer.") + operation +
                           (mode_ == Mode::Closed ? ": the buffer is closed" : ": the buffer is in write mode"));
}

// Adds the value in the asked byte order on any host: 0x1234 becomes 12 34 with `bigEndian` and 34
// 12 without.
template <class T>
void ByteBuffer::Append(T v, bool bigEndian) {
    const bool hostBig = std::endian::native == std::endian::big;
    if (bigEndian != hostBig) v = Converter::Swap(v);
    const std::size_t at = stream_.size();
    stream_.resize(at + sizeof(T));
    std::memcpy(stream_.data() + at, &v, sizeof(T));
}

// The base of all reads of fixed size. It checks before it moves, so a failed read keeps the
// position: ReadInt with 3 bytes left throws, and those 3 can still be read.
template <class T>
T ByteBuffer::ReadFixed(const char* operation, bool bigEndian) {
    RequireRead(operation);
    const std::size_t left = ReadSize() - position_;
    if (left < sizeof(T)) {
        throw std::out_of_range(
            Format("ByteBuffer.{0}: end of data ({1} bytes needed, {2} left)", operation, sizeof(T), left));
    }
    const T v = FromBytes<T>(ReadData() + position_, bigEndian);
    position_ += sizeof(T);
    return v;
}

void ByteBuffer::WriteByte(std::uint8_t v) {
    RequireWrite("WriteByte");
    stream_.push_back(v);
}
void ByteBuffer::WriteShort(std::uint16_t v) {
    RequireWrite("WriteShort");
    Append(v, true);
}
void ByteBuffer::WriteInt(std::int32_t v) {
    RequireWrite("WriteInt");
    Append(v, true);
}
void ByteBuffer::WriteLong(std::int64_t v) {
    RequireWrite("WriteLong");
    Append(v, true);
}
// Floating-point values go least significant byte first, unlike the integers above: 1.0f is
// written as 00 00 80 3F, while WriteInt(1) gives 00 00 00 01.
void ByteBuffer::WriteFloat(float v) {
    RequireWrite("WriteFloat");
    Append(v, false);
}
void ByteBuffer::WriteDouble(double v) {
    RequireWrite("WriteDouble");
    Append(v, false);
}

void ByteBuffer::WriteString(const std::string& v) {
    RequireWrite("WriteString");
    // Tested before the count is written, so an overlong string adds nothing. The limit is in
    // bytes, not characters: "é" in UTF-8 counts as 2.
    if (v.size() > 0xFFFF) {
        throw std::length_error(
            Format("ByteBuffer.WriteString: {0} bytes do not fit the 16-bit length (at most 65535)", v.size()));
    }
    // A string of 300 bytes (0x012C) starts with 2C 01.
    Append(static_cast<std::uint16_t>(v.size()), false);
    stream_.insert(stream_.end(), v.begin(), v.end());
}

void ByteBuffer::WriteBytes(const std::vector<std::uint8_t>& v) {
    RequireWrite("WriteBytes");
    // Keeps the count within a signed 32-bit integer, so the cast below cannot turn negative.
    if (v.size() > 0x7FFFFFFF) throw std::length_error("ByteBuffer.WriteBytes: more than 2^31-1 bytes");
    Append(static_cast<std::int32_t>(v.size()), false);
    stream_.insert(stream_.end(), v.begin(), v.end());
}

// No length is stored, so a reader must know it or take these bytes as the rest of the message
// with ReadBuffer.
void ByteBuffer::WriteBuffer(const LuaByteBuffer& v) {
    RequireWrite("WriteBuffer");
    stream_.insert(stream_.end(), v.buffer.begin(), v.buffer.end());
}

std::uint8_t ByteBuffer::ReadByte() { return ReadFixed<std::uint8_t>("ReadByte", true); }
std::uint16_t ByteBuffer::ReadShort() { return ReadFixed<std::uint16_t>("ReadShort", true); }
std::int32_t ByteBuffer::ReadInt() { return ReadFixed<std::int32_t>("ReadInt", true); }
std::int64_t ByteBuffer::ReadLong() { return ReadFixed<std::int64_t>("ReadLong", true); }
float ByteBuffer::ReadFloat() { return ReadFixed<float>("ReadFloat", false); }
double ByteBuffer::ReadDouble() { return ReadFixed<double>("ReadDouble", false); }

// A count beyond the end is cut to what is left instead of throwing: a count of 10 with 4 bytes
// remaining returns those 4. Only a missing count throws.
std::string ByteBuffer::ReadString() {
    const std::size_t count = ReadFixed<std::uint16_t>("ReadString", true);
    const std::size_t take = std::min(count, ReadSize() - position_);
    std::string out(reinterpret_cast<const char*>(ReadData() + position_), take);
    position_ += take;
    return out;
}

std::vector<std::uint8_t> ByteBuffer::ReadBytes() {
    const std::int32_t count = ReadFixed<std::int32_t>("ReadBytes", true);
    if (count < 0) {
        // Steps back over the count, so this failure leaves the position unchanged like the other
        // failed reads. FF FF FF FF, for example, is -1 and ends here.
        position_ -= sizeof(std::int32_t);
        throw std::out_of_range(Format("ByteBuffer.ReadBytes: negative count {0}", count));
    }
    // Cut like the strings, which also means a huge false count never causes a huge allocation.
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(count), ReadSize() - position_);
    const std::uint8_t* at = ReadData() + position_;
    std::vector<std::uint8_t> out(at, at + take);
    position_ += take;
    return out;
}

// Takes everything from the position to the end and moves there, so a second call returns an empty
// buffer.
LuaByteBuffer ByteBuffer::ReadBuffer() {
    RequireRead("ReadBuffer");
    const std::uint8_t* at = ReadData() + position_;
    std::vector<std::uint8_t> rest(at, ReadData() + ReadSize());
    position_ = ReadSize();
    return LuaByteBuffer(std::move(rest));
}

// Returns a copy, so the buffer can still be written to; later writes do not change the bytes
// handed out.
std::vector<std::uint8_t> ByteBuffer::ToBytes() const {
    RequireWrite("ToBytes");
    return stream_;
}

// Only checks the mode, since written bytes are in `stream_` at once and nothing waits to be
// flushed.
void ByteBuffer::Flush() const { RequireWrite("Flush"); }

// May be called in any mode and more than once. Reads and writes throw from then on.
void ByteBuffer::Close() {
    mode_ = Mode::Closed;
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(stream_);
    view_ = nullptr;
    viewSize_ = 0;
    position_ = 0;
}

// Gives 0 instead of throwing in write and closed mode.
std::size_t ByteBuffer::Remaining() const { return mode_ == Mode::Read ? ReadSize() - position_ : 0; }

// Sets the token for all buffers. A token that is too short throws before the old one is touched.
void ByteBuffer::SetToken(const std::vector<std::uint8_t>& token) {
    // Two different offsets must exist, or the draw below could never end.
    if (token.size() < kMinTokenBytes) {
        throw std::invalid_argument(
            Format("ByteBuffer.SetToken: the token must have at least {0} bytes (got {1})", kMinTokenBytes,
                   token.size()));
    }
    TokenState& state = Token();
    state.token = token;
    state.set = true;
    // Seeded from two clocks so that the offsets differ from run to run; the starting seed of 0
    // would repeat them. `tokenKey` is kept, so the first offset under a new token still differs
    // from the last one used.
    state.random.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^
        std::chrono::system_clock::now().time_since_epoch().count()));
}

// After this ToEncrypt leaves messages unchanged until a new token is set.
void ByteBuffer::ClearToken() {
    TokenState& state = Token();
    state.token.clear();
    state.set = false;
    state.tokenKey = 0;
}

// The offset of the latest ToEncrypt by any buffer, or 0 when none was drawn since the start or
// the last ClearToken.
std::uint8_t ByteBuffer::LastTokenKey() { return Token().tokenKey; }

// Puts the offset in front of the body and XORs up to six body bytes with the token from there on;
// the same XOR with that offset restores them. Without a token nothing changes and no offset byte
// is added. Calling it twice scrambles the result again, with the first offset byte now part of
// the body.
void ByteBuffer::ToEncrypt() {
    RequireWrite("ToEncrypt");
    TokenState& state = Token();
    if (!state.set) return;
    // The last byte used is token[key + 5], so subtracting 7 keeps the index inside the token.
    // With 8 bytes the key is 0 or 1. As the last key starts at 0, the draws then go 1, 0, 1, 0.
    const std::size_t highest = std::min(state.token.size() - 7, kMaxOffset);
    std::uniform_int_distribution<std::size_t> draw(0, highest);
    std::size_t key = draw(state.random);
    while (key == state.tokenKey) key = draw(state.random);
    state.tokenKey = static_cast<std::uint8_t>(key);

    std::vector<std::uint8_t> scrambled;
    scrambled.reserve(stream_.size() + 1);
    scrambled.push_back(static_cast<std::uint8_t>(key));
    scrambled.insert(scrambled.end(), stream_.begin(), stream_.end());
    // The second condition stops at the end of a short body: 3 bytes are all scrambled, and an
    // empty body leaves just the offset byte.
    for (std::size_t i = 0; i < kScrambledBytes && i + 1 < scrambled.size(); ++i) {
        scrambled[i + 1] ^= state.token[key + i];
    }
    stream_ = std::move(scrambled);
}

// Registers the calls under names given as text, so renaming a C++ method does not rename what
// callers by name use. ClearToken, LastTokenKey and Remaining are not in the list and stay C++
// only.
void ByteBuffer::Reflect(ClassBuilder<ByteBuffer>& c) {
    c.Doc("A game message body: typed fields written in order, or read in order from received bytes.");
    c.Constructor<>().Doc("an empty buffer to write");
    c.Constructor<std::vector<std::uint8_t>>().Args({"data"}).Doc("a buffer to read the given bytes");
    c.Method("WriteByte", &ByteBuffer::WriteByte).Args({"v"});
    c.Method("WriteShort", &ByteBuffer::WriteShort).Args({"v"}).Doc("16 bits, most significant first");
    c.Method("WriteInt", &ByteBuffer::WriteInt).Args({"v"}).Doc("32 bits, most significant first");
    c.Method("WriteLong", &ByteBuffer::WriteLong).Args({"v"}).Doc("64 bits, most significant first");
    c.Method("WriteFloat", &ByteBuffer::WriteFloat).Args({"v"}).Doc("IEEE single, least significant first");
    c.Method("WriteDouble", &ByteBuffer::WriteDouble).Args({"v"}).Doc("IEEE double, least significant first");
    c.Method("WriteString", &ByteBuffer::WriteString)
        .Args({"v"})
        .Doc("16-bit byte count (least significant first), then the bytes; at most 65535 bytes");
    c.Method("WriteBytes", &ByteBuffer::WriteBytes)
        .Args({"v"})
        .Doc("32-bit count (least significant first), then the bytes");
    c.Method("WriteBuffer", &ByteBuffer::WriteBuffer).Args({"v"}).Doc("every byte of the array, no count");
    c.Method("ReadByte", &ByteBuffer::ReadByte);
    c.Method("ReadShort", &ByteBuffer::ReadShort);
    c.Method("ReadInt", &ByteBuffer::ReadInt);
    c.Method("ReadLong", &ByteBuffer::ReadLong);
    c.Method("ReadFloat", &ByteBuffer::ReadFloat);
    c.Method("ReadDouble", &ByteBuffer::ReadDouble);
    c.Method("ReadString", &ByteBuffer::ReadString).Doc("16-bit count (most significant first), then the bytes");
    c.Method("ReadBytes", &ByteBuffer::ReadBytes).Doc("32-bit count (most significant first), then the bytes");
    c.Method("ReadBuffer", &ByteBuffer::ReadBuffer).Doc("the rest of the bytes");
    c.Method("ToBytes", &ByteBuffer::ToBytes).Doc("a copy of what was written");
    c.Method("Flush", &ByteBuffer::Flush);
    c.Method("Close", &ByteBuffer::Close);
    c.StaticMethod("SetToken", &ByteBuffer::SetToken).Args({"token"}).Doc("the scramble token, at least 8 bytes");
    c.Method("ToEncrypt", &ByteBuffer::ToEncrypt).Doc("scrambles what was written with the token");
}

}  // namespace tessary
