#pragma once
// Converter: the byte-order functions of the message buffer. GetBigEndian reverses the bytes on a
// little-endian host (and leaves them on a big-endian one), GetLittleEndian the other way round,
// swapByteOrder always reverses. For float and double the reversal applies to the bytes of the
// IEEE 754 representation.
#include <bit>
#include <cstdint>
#include <cstring>

namespace tessary {

class Converter {
public:
    static std::int32_t GetBigEndian(std::int32_t v) { return Big(v); }
    static std::uint32_t GetBigEndian(std::uint32_t v) { return Big(v); }
    static std::uint16_t GetBigEndian(std::uint16_t v) { return Big(v); }
    static std::int64_t GetBigEndian(std::int64_t v) { return Big(v); }
    static float GetBigEndian(float v) { return Big(v); }
    static double GetBigEndian(double v) { return Big(v); }

    static std::int32_t GetLittleEndian(std::int32_t v) { return Little(v); }
    static std::uint32_t GetLittleEndian(std::uint32_t v) { return Little(v); }
    static std::uint16_t GetLittleEndian(std::uint16_t v) { return Little(v); }
    static double GetLittleEndian(double v) { return Little(v); }

    static std::int32_t swapByteOrder(std::int32_t v) { return Swap(v); }
    static std::uint32_t swapByteOrder(std::uint32_t v) { return Swap(v); }
    static std::uint16_t swapByteOrder(std::uint16_t v) { return Swap(v); }
    static std::int64_t swapByteOrder(std::int64_t v) { return Swap(v); }
    static double swapByteOrder(double v) { return Swap(v); }

    // Reverses the bytes of any trivially copyable value.
    template <class T>
    static T Swap(T v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
            const unsigned char t = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = t;
        }
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }

private:
    template <class T>
    static T Big(T v) {
        if constexpr (std::endian::native == std::endian::little) return Swap(v);
        return v;
    }
    template <class T>
    static T Little(T v) {
        if constexpr (std::endian::native == std::endian::big) return Swap(v);
        return v;
    }
};

}  // namespace tessary
