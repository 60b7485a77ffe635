// Fuzzes the decoding of script repository records: the input as a record's enciphered bytes, as a bzip2
// stream, as UTF-16LE, and as a repository data asset. Nothing may crash, hang or expand without limit;
// whatever decodes must encode and decode back to the same text.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "platform/log/Log.h"
#include "script/LuaCodeEncryData.h"
#include "script/LuaCodeEncryDataRepository.h"
#include "script/ScriptTypes.h"
#include "script/TextEncoding.h"

namespace {
constexpr const char* kPass = "FuzzPass16Chars!";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    static const bool ready = [] {
        Log::SetMinimumLevel(LogLevel::Error);
        RegisterScriptTypes();
        LuaCodeEncryData::SetPassWord(kPass);
        return true;
    }();
    (void)ready;
    const std::span<const std::uint8_t> bytes(data, size);

    LuaCodeEncryData record;
    record.FunctionKey = "Fuzz.Module";
    record._Datas.assign(bytes.begin(), bytes.end());
    std::string text;
    std::string error;
    // (A text that itself starts with a byte order mark loses it on the way back: skipped.)
    const auto startsWithBom = [](const std::string& t) { return t.rfind("\xEF\xBB\xBF", 0) == 0; };
    if (record.TryGetLuaCode(text, error)) {
        if (!startsWithBom(text) && LuaCodeEncryData::Encode("Fuzz.Module", text, kPass).LuaCode() != text) {
            __builtin_trap();
        }
    } else if (error.find("Fuzz.Module") == std::string::npos) {
        __builtin_trap();  // errors name the module
    }

    try {
        const std::vector<std::uint8_t> plain = LuaCodeEncryData::Decompress(bytes);
        if (plain.size() > LuaCodeEncryData::kMaxDecompressedBytes) __builtin_trap();
    } catch (const LuaCodeDecodeError&) {
    }

    std::string utf8;
    if (text_encoding::Utf16LeToUtf8(bytes, utf8, error) && !startsWithBom(utf8)) {
        std::vector<std::uint8_t> utf16;
        if (!text_encoding::Utf8ToUtf16Le(utf8, utf16, error)) __builtin_trap();
        std::string back;
        if (!text_encoding::Utf16LeToUtf8(utf16, back, error) || back != utf8) __builtin_trap();
    }

    const nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!document.is_discarded()) {
        if (auto repository = LuaCodeEncryDataRepository::FromJson(document, error)) {
            for (const auto& r : repository->LuaCodeEncryDatas) {
                if (r) r->TryGetLuaCode(text, error);
            }
        }
    }
    return 0;
}
