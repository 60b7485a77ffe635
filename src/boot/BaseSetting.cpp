/*
 * Turns the setting file's JSON into typed fields, either from a parsed document or from text.
 * Both constructors keep the whole JSON in _jsdata and pass the object that holds the members to
 * Read, which takes each one through Member. A failure there leaves no half-built record, because
 * the exception ends the construction.
 */
#include "boot/BaseSetting.h"

#include "boot/ConfigValueText.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

// JSON null is refused here, although ConfigValueText would turn it into an empty text. A number
// loses its trailing zeros: 1.20 reads as "1.2", while the string "1.20" is kept as written.
std::string Member(const nlohmann::json& members, const char* key) {
    const auto found = members.find(key);
    if (found == members.end())
        throw BaseSettingError(std::string("base setting: missing member \"") + key + "\"");
    // Versions and addresses are texts (a number is read as its digits); anything else is refused
    // before it is copied or printed.
    if (!found->is_string() && !found->is_number() && !found->is_boolean())
        throw BaseSettingError(std::string("base setting: member \"") + key + "\" must be a text, not " +
                               found->type_name());
    return ConfigValueText(*found);
}

}  // namespace

// The parentheses around document matter: with braces, the JSON library can wrap the value in a
// one-element array instead of copying it.
BaseSetting::BaseSetting(const nlohmann::json& document) : _jsdata(document) {
    if (!document.is_object()) throw BaseSettingError("base setting: the document is not a JSON object");
    const auto android = document.find("Android");
    if (android == document.end() || !android->is_object()) {
        throw BaseSettingError("base setting: missing object member \"Android\"");
    }
    Read(*android);
}

BaseSetting::BaseSetting(const std::string& jsonText) {
    std::string error;
    if (!ReadJson(jsonText, "base setting", _jsdata, error)) throw BaseSettingError(error);
    if (!_jsdata.is_object()) throw BaseSettingError("base setting: the text is not a JSON object");
    Read(_jsdata);
}

void BaseSetting::Read(const nlohmann::json& members) {
    isDebug = Member(members, "isDebug") == "true";
    apkVersion = Member(members, "apk_version");
    resVersion = Member(members, "res_version");
    downloadApkPath = Member(members, "download_apk_path");
    cdnPath = Member(members, "cdn_path");
    // The review repository is optional: its absence is reported once and leaves it unset.
    try {
        auditPath = Member(members, "audit_path");
        auditRes = Member(members, "audit_res");
    } catch (const BaseSettingError& e) {
        Log::Error(e.what());
    }
}

// Keys come out in sorted order, so the text need not match the input byte for byte.
std::string BaseSetting::GetJsonString() const { return _jsdata.dump(4); }

void BaseSetting::Reflect(ClassBuilder<BaseSetting>& c) {
    c.Doc("The remote setting file's record (versions and repository addresses).");
    c.Constructor<const std::string&>().Args({"jsonText"}).Doc("reads the members at the top level");
    c.Property("IdDebug", &BaseSetting::IdDebug);
    c.Property("ApkVersion", &BaseSetting::ApkVersion);
    c.Property("ResVersion", &BaseSetting::ResVersion);
    c.Property("DownloadApkPath", &BaseSetting::DownloadApkPath);
    c.Property("CdnPath", &BaseSetting::CdnPath);
    c.Property("AuditRes", &BaseSetting::AuditRes);
    c.Property("AuditPath", &BaseSetting::AuditPath);
    c.Method("GetJsonString", &BaseSetting::GetJsonString);
}

}  // namespace tessary
