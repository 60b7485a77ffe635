#pragma once
// LuaByteBuffer: a raw byte array with a length, as it crosses the script bridge. Scripts see
// `buffer` as a byte string (zero bytes included) and `Length` as the count of meaningful bytes,
// which may be less than the array's size.
#include <cstdint>
#include <vector>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

struct LuaByteBuffer {
    std::vector<std::uint8_t> buffer;
    std::int32_t Length = 0;

    LuaByteBuffer() = default;
    // Copies `len` bytes from `source` (a negative length copies nothing).
    LuaByteBuffer(const void* source, std::int32_t len);
    explicit LuaByteBuffer(std::vector<std::uint8_t> buf);
    LuaByteBuffer(std::vector<std::uint8_t> buf, std::int32_t len);

    friend bool operator==(const LuaByteBuffer&, const LuaByteBuffer&) = default;

    static void Reflect(ClassBuilder<LuaByteBuffer>& c);
};

}  // namespace tessary
