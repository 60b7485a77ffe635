#pragma once
// The settings file: one JSON document beside the boot scene holding every value that must not be a
// literal in the code (repository and server addresses, keys and pass strings, product name, the
// desktop SDK stand-in's answers). The content build (tessary-pack) reads the same file, so client
// and content always agree on keys.
//
// Values are addressed by JSON pointer ("/scripts/rc4Pass"). A missing value or one of the wrong
// kind yields the fallback; Require* variants log an error naming the pointer. Secrets are never
// logged by this class.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tessary {

class Settings {
public:
    // The process-wide settings (empty until loaded).
    static Settings& Current();

    Settings();  // an empty object
    ~Settings();
    Settings(const Settings& other);
    Settings& operator=(const Settings& other);

    // Replaces the document with the file's. False with `error` (file name, line and column for
    // invalid JSON, nesting deeper than kMaxJsonDepth, a document that is not an object) when it cannot
    // be read; the previous document is kept then.
    bool LoadFile(const std::string& path, std::string& error);
    // As LoadFile, from the file's text; `sourceName` names it in errors and messages.
    bool LoadText(std::string_view text, std::string sourceName, std::string& error);
    // Replaces the document with the given object (tests, tools).
    void Load(nlohmann::json document, std::string sourceName = "<memory>");

    const std::string& sourceName() const { return source_; }
    const nlohmann::json& document() const { return *document_; }

    // The value at `pointer` (inside the document: valid until the next Load), or null when absent or
    // the pointer is malformed.
    const nlohmann::json* Find(std::string_view pointer) const;
    std::string GetString(std::string_view pointer, std::string_view fallback = {}) const;
    std::int64_t GetInt(std::string_view pointer, std::int64_t fallback = 0) const;
    bool GetBool(std::string_view pointer, bool fallback = false) const;
    double GetDouble(std::string_view pointer, double fallback = 0.0) const;
    // As GetString, but logs an error naming the pointer and the file when the value is missing.
    std::string RequireString(std::string_view pointer) const;

private:
    std::unique_ptr<nlohmann::json> document_;
    std::string source_ = "<empty>";
};

}  // namespace tessary
