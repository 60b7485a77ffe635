#pragma once
// ByteBuffer: the typed body of one game message, written field by field by the sender or read
// field by field by the receiver.
//
// A buffer made empty is in write mode, one made over bytes is in read mode; the mode never
// changes. A read on a write-mode buffer, a write on a read-mode one, and anything after Close()
// raise an error (std::logic_error); a fixed-width read past the end raises an end-of-data error
// (std::out_of_range) and consumes nothing.
//
// The field encodings are what the game server speaks, including its mixed byte orders:
//   integers           most significant byte first
//   float, double      IEEE 754, least significant byte first
//   WriteString        16-bit count least significant first, then the UTF-8 bytes
//   ReadString         16-bit count most significant first, then the bytes
//   WriteBytes         32-bit count least significant first, then the bytes
//   ReadBytes          signed 32-bit count most significant first, then the bytes
// Strings are byte strings: zero bytes are kept, invalid UTF-8 is passed through unchanged.
//
// Scrambling (ToEncrypt) uses one process-wide token (SetToken); main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "net/LuaByteBuffer.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class ByteBuffer {
public:
    // Write mode.
    ByteBuffer();
    // Read mode over `data` (taken over, not copied).
    explicit ByteBuffer(std::vector<std::uint8_t> data);
    // Read mode over `size` bytes owned by someone else, who keeps them alive and unchanged for as
    // long as this buffer exists (the frames of one socket read share one block, see FrameChunk).
    // A copy, or a move, of such a buffer owns a copy of the bytes.
    ByteBuffer(const std::uint8_t* data, std::size_t size)
        // A view is marked by a non-null pointer, also for an empty body.
        : view_(size > 0 && data ? data : &kNothing), viewSize_(size > 0 && data ? size : 0), mode_(Mode::Read) {}
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer& operator=(ByteBuffer&& other);
    ~ByteBuffer() = default;

    void WriteByte(std::uint8_t v);
    void WriteShort(std::uint16_t v);
    void WriteInt(std::int32_t v);
    void WriteLong(std::int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // More than 65,535 bytes do not fit the count: raises an error and writes nothing.
    void WriteString(const std::string& v);
    void WriteBytes(const std::vector<std::uint8_t>& v);
    // Every byte of the value's array, whatever its Length; no count.
    void WriteBuffer(const LuaByteBuffer& v);

    std::uint8_t ReadByte();
    std::uint16_t ReadShort();
    std::int32_t ReadInt();
    std::int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    // A count larger than what remains returns only the bytes that remain.
    std::string ReadString();
    std::vector<std::uint8_t> ReadBytes();
    // All bytes from the read position to the end.
    LuaByteBuffer ReadBuffer();

    // A copy of everything written so far.
    std::vector<std::uint8_t> ToBytes() const;
    void Flush() const;
    void Close();

    // The scramble token (at least 8 bytes) and a new clock-seeded generator.
    static void SetToken(const std::vector<std::uint8_t>& token);
    // Replaces what was written with one offset byte followed by the bytes, the first six of them
    // XORed with the token from that offset. Nothing happens without a token.
    void ToEncrypt();

    // Read mode: the bytes not read yet. Closed: none.
    std::size_t Remaining() const;
    bool IsClosed() const { return mode_ == Mode::Closed; }
    // Forgets the token and the last offset (tests).
    static void ClearToken();
    static std::uint8_t LastTokenKey();

    static void Reflect(ClassBuilder<ByteBuffer>& c);

private:
    enum class Mode : std::uint8_t { Write, Read, Closed };
    void RequireWrite(const char* operation) const;
    void RequireRead(const char* operation) const;
    template <class T>
    T ReadFixed(const char* operation, bool bigEndian);
    template <class T>
    void Append(T v, bool bigEndian);
    // Takes `other`'s state; a view becomes owned bytes.
    void Assign(const ByteBuffer& other);
    // Read mode: the bytes being read (stream_, or the view of someone else's).
    const std::uint8_t* ReadData() const { return view_ ? view_ : stream_.data(); }
    std::size_t ReadSize() const { return view_ ? viewSize_ : stream_.size(); }

    static constexpr std::uint8_t kNothing = 0;

    std::vector<std::uint8_t> stream_;
    const std::uint8_t* view_ = nullptr;
    std::size_t viewSize_ = 0;
    std::size_t position_ = 0;
    Mode mode_;
};

}  // namespace tessary
