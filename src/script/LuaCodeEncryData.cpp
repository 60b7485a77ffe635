/*
 * Turns the text of one script module into a compressed, enciphered record and back. Encode
 * converts UTF-8 to UTF-16LE, compresses it and applies RC4; TryGetLuaCode undoes these steps in
 * reverse and caches the text, and LuaCode is a throwing layer over it. Both directions need the
 * same pass string, which decoding takes from a process-wide override or else from the settings.
 * Decoding empties _Datas, so a record has to be saved before its text is read.
 */
#include "script/LuaCodeEncryData.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/settings/Settings.h"
#include "script/RC4Crypto.h"
#include "script/TextEncoding.h"

namespace tessary {
namespace {

constexpr std::size_t kBlock = 8192;

std::string& PassOverride() {
    static std::string pass;
    return pass;
}

const char* BzipMessage(int code) {
    switch (code) {
        case BZ_DATA_ERROR:
            return "corrupt bzip2 data";
        case BZ_DATA_ERROR_MAGIC:
            return "not a bzip2 stream";
        case BZ_MEM_ERROR:
            return "out of memory";
        default:
            return "bzip2 error";
    }
}

// Zeroes bytes in a way the optimiser keeps (the deciphered module text must not linger).
void Wipe(std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return;
    volatile std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

}  // namespace

std::vector<std::uint8_t> LuaCodeEncryData::Compress(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    bz_stream strm{};
    if (BZ2_bzCompressInit(&strm, 9, 0, 0) != BZ_OK)
        throw LuaCodeDecodeError("bzip2: cannot start compressing");
    // A first guess, not a bound: 10000 input bytes start with 5600 output bytes, and the loop
    // doubles that when poorly compressible input fills it.
    std::vector<std::uint8_t> out(bytes.size() / 2 + 600);
    strm.next_in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    strm.avail_in = static_cast<unsigned>(bytes.size());
    int code = BZ_RUN_OK;
    std::size_t produced = 0;
    do {
        if (produced == out.size()) out.resize(out.size() * 2);
        strm.next_out = reinterpret_cast<char*>(out.data() + produced);
        strm.avail_out = static_cast<unsigned>(std::min<std::size_t>(out.size() - produced, 1u << 30));
        const unsigned before = strm.avail_out;
        // The whole input is handed over up front, so BZ_FINISH is right from the first call.
        // BZ_FINISH_OK means output is still pending, BZ_STREAM_END that the stream is complete.
        code = BZ2_bzCompress(&strm, BZ_FINISH);
        produced += before - strm.avail_out;
    } while (code == BZ_FINISH_OK);
    BZ2_bzCompressEnd(&strm);
    if (code != BZ_STREAM_END) throw LuaCodeDecodeError(std::string("bzip2: ") + BzipMessage(code));
    out.resize(produced);
    return out;
}

std::vector<std::uint8_t> LuaCodeEncryData::Decompress(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    bz_stream strm{};
    if (BZ2_bzDecompressInit(&strm, 0, 0) != BZ_OK) {
        throw LuaCodeDecodeError("bzip2: cannot start decompressing");
    }
    std::vector<std::uint8_t> out;
    std::uint8_t block[kBlock];
    strm.next_in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    strm.avail_in = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    // Problems are collected here instead of thrown inside the loop, so that BZ2_bzDecompressEnd
    // still releases the stream first.
    std::string failure;
    for (;;) {
        strm.next_out = reinterpret_cast<char*>(block);
        strm.avail_out = kBlock;
        const int code = BZ2_bzDecompress(&strm);
        const std::size_t produced = kBlock - strm.avail_out;
        // Tested before the append, so out never holds more than kMaxDecompressedBytes (67108864),
        // however far a small stream expands.
        if (out.size() + produced > kMaxDecompressedBytes) {
            failure = "bzip2: the text expands beyond " + std::to_string(kMaxDecompressedBytes) + " bytes";
            break;
        }
        out.insert(out.end(), block, block + produced);
        if (code == BZ_STREAM_END) {
            if (strm.avail_in != 0) failure = "bzip2: bytes after the end of the stream";
            break;
        }
        if (code != BZ_OK) {
            failure = std::string("bzip2: ") + BzipMessage(code);
            break;
        }
        // BZ_OK with no input left is normal while output still flows. Only a round that also
        // yields nothing shows that the stream stops early.
        if (strm.avail_in == 0 && produced == 0) {
            failure = "bzip2: truncated stream";
            break;
        }
    }
    BZ2_bzDecompressEnd(&strm);
    if (!failure.empty()) throw LuaCodeDecodeError(failure);
    return out;
}

// Tries the cached text, then the remembered error, then a decode. Although const, a first call
// rewrites the mutable members. A missing pass string or an exception from the cipher is reported
// but not kept in error_, and _Datas stays in place, so a later call can try again.
bool LuaCodeEncryData::TryGetLuaCode(std::string& text, std::string& error) const {
    if (_LuaCode) {
        text = *_LuaCode;
        return true;
    }
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    const std::string where = "Lua module '" + FunctionKey + "': ";
    const std::string pass = LuaCodeDataEncrypPassWord();
    if (pass.empty()) {
        error = where + "no RC4 pass string is configured (/scripts/rc4Pass)";
        return false;
    }
    std::vector<std::uint8_t> plain;
    try {
        plain = *RC4Crypto::RC4()->DecryptEx(_Datas, pass);
    } catch (const std::exception& e) {
        error = where + e.what();
        return false;
    }
    // The cipher text is dropped whatever follows: a record decodes once.
    Wipe(_Datas);
    _Datas.clear();
    _Datas.shrink_to_fit();
    std::string decoded;
    try {
        std::vector<std::uint8_t> utf16 = Decompress(plain);
        Wipe(plain);
        std::string problem;
        if (!text_encoding::Utf16LeToUtf8(utf16, decoded, problem)) throw LuaCodeDecodeError(problem);
        Wipe(utf16);
    } catch (const std::exception& e) {
        Wipe(plain);
        // RC4 has no integrity check, so a wrong pass string only shows up here, as bytes that
        // bzip2 or the UTF-16 conversion rejects.
        error_ = where + e.what() + " (wrong pass string or damaged record?)";
        error = error_;
        return false;
    }
    _LuaCode = std::move(decoded);
    text = *_LuaCode;
    return true;
}

const std::string& LuaCodeEncryData::LuaCode() const {
    std::string text;
    std::string error;
    // Testing the cache first spares a copy of the text on later reads. The returned reference
    // holds as long as the record is neither assigned nor destroyed.
    if (!_LuaCode && !TryGetLuaCode(text, error)) throw LuaCodeDecodeError(error);
    return *_LuaCode;
}

// An empty text becomes an empty byte array rather than an empty bzip2 stream, and Decompress
// accepts that form too.
LuaCodeEncryData LuaCodeEncryData::Encode(std::string key, std::string_view text, std::string_view pass) {
    LuaCodeEncryData record;
    record.FunctionKey = std::move(key);
    std::vector<std::uint8_t> utf16;
    std::string error;
    if (!text_encoding::Utf8ToUtf16Le(text, utf16, error)) {
        throw LuaCodeDecodeError("Lua module '" + record.FunctionKey + "': " + error);
    }
    auto enciphered = RC4Crypto::RC4()->EncryptEx(Compress(utf16), pass);
    if (!enciphered) throw LuaCodeDecodeError("Lua module '" + record.FunctionKey + "': empty pass string");
    record._Datas = std::move(*enciphered);
    return record;
}

std::string LuaCodeEncryData::LuaCodeDataEncrypPassWord() {
    // An empty override counts as none, so SetPassWord with an empty string goes back to the
    // setting.
    if (!PassOverride().empty()) return PassOverride();
    return Settings::Current().GetString("/scripts/rc4Pass");
}

void LuaCodeEncryData::SetPassWord(std::string pass) { PassOverride() = std::move(pass); }

void LuaCodeEncryData::Reflect(ClassBuilder<LuaCodeEncryData>& c) {
    c.Doc("One module of the script repository: its key and enciphered, compressed text.");
    c.Constructor<>();
    c.Field("FunctionKey", &LuaCodeEncryData::FunctionKey).Doc("the module key (App.Main)");
    // The reflected name is also the JSON key of the record, so renaming it makes repositories
    // already written unreadable.
    c.Field("_Datas", &LuaCodeEncryData::_Datas, kUsageSave | kUsageClone);
    c.Property("LuaCode", &LuaCodeEncryData::LuaCode).Doc("the decoded module text (decoded on first read)");
    c.StaticMethod(
         "Compress", +[](const std::vector<std::uint8_t>& bytes) { return Compress(bytes); })
        .Args({"bytes"});
    c.StaticMethod(
         "Decompress", +[](const std::vector<std::uint8_t>& bytes) { return Decompress(bytes); })
        .Args({"bytes"});
}

}  // namespace tessary
