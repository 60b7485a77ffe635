/*
 * Builds byte arrays from raw memory or a vector and describes the type to the script bridge.
 */
#include "net/LuaByteBuffer.h"

#include <cstring>
#include <limits>

namespace tessary {

LuaByteBuffer::LuaByteBuffer(const void* source, std::int32_t len) {
    // A null source or a length of zero or less leaves no bytes and Length 0.
    if (len <= 0 || !source) return;
    buffer.resize(static_cast<std::size_t>(len));
    std::memcpy(buffer.data(), source, buffer.size());
    Length = len;
}

// buffer is declared before Length, so its size is read after the move has filled it.
LuaByteBuffer::LuaByteBuffer(std::vector<std::uint8_t> buf)
    : buffer(std::move(buf)),
      Length(static_cast<std::int32_t>(
          std::min<std::size_t>(buffer.size(), std::numeric_limits<std::int32_t>::max()))) {}

// len is stored as given and may differ from the array's size.
LuaByteBuffer::LuaByteBuffer(std::vector<std::uint8_t> buf, std::int32_t len) : buffer(std::move(buf)), Length(len) {}

void LuaByteBuffer::Reflect(ClassBuilder<LuaByteBuffer>& c) {
    c.ValueType();
    c.Doc("A byte array with the count of its meaningful bytes.");
    c.Constructor<>();
    c.Constructor<std::vector<std::uint8_t>>().Args({"buf"}).Doc("wraps the bytes; Length is their count");
    c.Constructor<std::vector<std::uint8_t>, std::int32_t>().Args({"buf", "len"});
    c.Field("buffer", &LuaByteBuffer::buffer).Doc("the bytes, as a byte string");
    c.Field("Length", &LuaByteBuffer::Length).Doc("the number of meaningful bytes");
}

}  // namespace tessary
