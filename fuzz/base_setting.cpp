// Fuzzes the base setting file the content server publishes (base_setting.txt): the text form
// (members at the top level), the document form (members under "Android") and writing it back.
// Anything refused is a BaseSettingError; anything read writes back to a document that reads the same.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "boot/BaseSetting.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"

namespace {

void Same(const tessary::BaseSetting& a, const tessary::BaseSetting& b) {
    if (a.IdDebug() != b.IdDebug() || a.ApkVersion() != b.ApkVersion() || a.ResVersion() != b.ResVersion() ||
        a.DownloadApkPath() != b.DownloadApkPath() || a.CdnPath() != b.CdnPath() ||
        a.AuditPath() != b.AuditPath() || a.AuditRes() != b.AuditRes()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    static const bool quiet = (Log::ClearSinks(), true);  // the messages are built, not printed
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const BaseSetting setting(text);
        Same(setting, BaseSetting(setting.GetJsonString()));
    } catch (const BaseSettingError&) {
    }
    nlohmann::json document;
    std::string error;
    if (!ReadJson(text, "base_setting.txt", document, error)) return 0;
    try {
        const BaseSetting setting(document);
        nlohmann::json again;
        if (!ReadJson(setting.GetJsonString(), "again", again, error)) __builtin_trap();
        Same(setting, BaseSetting(again));
    } catch (const BaseSettingError&) {
    }
    return 0;
}
