#pragma once
// RC4Crypto: the RC4 stream cipher protecting the script repository. Pass strings are turned into key
// bytes as UTF-16LE (a 16-character pass gives a 32-byte key). Encrypting and decrypting are the same
// transform; every call builds a fresh state, so the shared instance has no state of its own.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class RC4Crypto {
public:
    // The one shared instance (RC4Crypto.RC4 for scripts).
    static RC4Crypto* RC4();

    // RC4 of data under the UTF-16LE bytes of pass. An empty pass has no key: nothing is returned.
    std::optional<std::vector<std::uint8_t>> EncryptEx(std::span<const std::uint8_t> data,
                                                       std::string_view pass) const;
    std::optional<std::vector<std::uint8_t>> DecryptEx(std::span<const std::uint8_t> data,
                                                       std::string_view pass) const;

    // The key schedule: a state of kLen bytes (256 for RC4) from the key bytes `pass`.
    static std::vector<std::uint8_t> GetKey(std::span<const std::uint8_t> pass, int kLen);
    // RC4 of data under raw key bytes (1..256 bytes), in place.
    static void Transform(std::span<std::uint8_t> data, std::span<const std::uint8_t> key);
    // The key bytes of a pass string (UTF-8 in, UTF-16LE out).
    static std::vector<std::uint8_t> PassBytes(std::string_view pass);

    static void Reflect(ClassBuilder<RC4Crypto>& c);
};

}  // namespace tessary
