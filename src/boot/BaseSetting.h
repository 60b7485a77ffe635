#pragma once
// BaseSetting: the record of the small JSON setting file ("base_setting.txt") that the content
// server publishes at the repository's base address and the client keeps a copy of:
//
//   { "Android": { "isDebug": "true", "apk_version": "1.2.3", "res_version": "2024-0001",
//                  "download_apk_path": "...", "cdn_path": "...",
//                  "audit_path": "...", "audit_res": "..." } }      <- the last two optional
//
// Every member reads as text (a number as its decimal text, a boolean as "True"/"False"), so
// "isDebug" is on only for the JSON string "true". A missing required member, a missing "Android"
// member (document form) or a text that is not a JSON object fails the construction with
// BaseSettingError; a missing review member is logged as one error and leaves the review fields
// empty.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class BaseSettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BaseSetting {
public:
    // From a parsed setting document: reads its member "Android".
    explicit BaseSetting(const nlohmann::json& document);
    // From JSON text: reads the members at the top level of the object.
    explicit BaseSetting(const std::string& jsonText);

    bool IdDebug() const { return isDebug; }
    const std::string& ApkVersion() const { return apkVersion; }
    const std::string& ResVersion() const { return resVersion; }
    const std::string& DownloadApkPath() const { return downloadApkPath; }
    const std::string& CdnPath() const { return cdnPath; }
    const std::string& AuditRes() const { return auditRes; }
    const std::string& AuditPath() const { return auditPath; }

    // The whole stored document (with the "Android" wrapper when built from a document), indented.
    std::string GetJsonString() const;

    static void Reflect(ClassBuilder<BaseSetting>& c);

private:
    void Read(const nlohmann::json& members);

    bool isDebug = false;
    std::string apkVersion;
    std::string resVersion;
    std::string downloadApkPath;
    std::string cdnPath;
    std::string auditRes;
    std::string auditPath;
    nlohmann::json _jsdata;
};

}  // namespace tessary
