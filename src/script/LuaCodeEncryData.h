#pragma once
// LuaCodeEncryData: one module of the script repository.
//
//   _Datas = RC4( bzip2( UTF-16LE(module text) ), UTF-16LE(pass) )
//
// Decoding happens on the first read of LuaCode: the bytes are deciphered, wiped and dropped, then
// decompressed and turned into UTF-8; the text is cached. A record decodes once: a failed decode keeps
// its error (naming the module) and reports it again on later reads.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class LuaCodeDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LuaCodeEncryData {
public:
    std::string FunctionKey;
    mutable std::vector<std::uint8_t> _Datas;

    // The decoded module text; LuaCodeDecodeError when the record does not decode.
    const std::string& LuaCode() const;
    // The same without throwing: false with the error (which names the module).
    bool TryGetLuaCode(std::string& text, std::string& error) const;
    bool IsDecoded() const { return _LuaCode.has_value(); }
    bool HasDecodeError() const { return !error_.empty(); }

    // A record for `key` holding `text` enciphered with `pass` (what the content build writes).
    static LuaCodeEncryData Encode(std::string key, std::string_view text, std::string_view pass);

    // bzip2 of a whole array (one stream, 900k blocks); empty stays empty. Decompress throws
    // LuaCodeDecodeError for a bad, truncated or oversized stream or trailing bytes.
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes);
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> bytes);

    // The RC4 pass string: set by SetPassWord, else the setting "/scripts/rc4Pass". Never logged.
    static std::string LuaCodeDataEncrypPassWord();
    static void SetPassWord(std::string pass);

    // Largest module text a record may expand to.
    static constexpr std::size_t kMaxDecompressedBytes = 64u << 20;

    static void Reflect(ClassBuilder<LuaCodeEncryData>& c);

private:
    mutable std::optional<std::string> _LuaCode;
    mutable std::string error_;
};

}  // namespace tessary
