/*
 * Holds one JSON document and answers typed lookups into it. Loading runs from file to text to
 * parsed document, and the stored document is replaced only at the last step, in Load. The getters
 * go through Find and check the JSON kind before converting, so a wrong kind gives the fallback
 * instead of an exception.
 */
#include "platform/settings/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"

namespace tessary {

Settings& Settings::Current() {
    static Settings settings;
    return settings;
}

// Starts as {} rather than JSON null, so document() is an object before anything is loaded.
Settings::Settings() : document_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
Settings::~Settings() = default;
// Copies the JSON itself, so the two objects share nothing afterwards.
Settings::Settings(const Settings& other)
    : document_(std::make_unique<nlohmann::json>(*other.document_)), source_(other.source_) {}
Settings& Settings::operator=(const Settings& other) {
    if (this != &other) {
        *document_ = *other.document_;
        source_ = other.source_;
    }
    return *this;
}

bool Settings::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read settings file " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return LoadText(buffer.str(), path, error);
}

bool Settings::LoadText(std::string_view text, std::string sourceName, std::string& error) {
    // Parsed into a local, so a failure below leaves the current document and source name
    // untouched.
    nlohmann::json parsed;
    if (!ReadJson(text, sourceName, parsed, error)) return false;
    if (!parsed.is_object()) {
        error = sourceName + ": the settings file must hold a JSON object";
        return false;
    }
    Load(std::move(parsed), std::move(sourceName));
    return true;
}

void Settings::Load(nlohmann::json document, std::string sourceName) {
    *document_ = std::move(document);
    source_ = std::move(sourceName);
}

const nlohmann::json* Settings::Find(std::string_view pointer) const {
    try {
        const nlohmann::json::json_pointer ptr{std::string(pointer)};
        // The contains test keeps absent values off the exception path; the catch handles pointers
        // that do not parse, such as "a/b" without the leading slash.
        return document_->contains(ptr) ? &document_->at(ptr) : nullptr;
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
}

std::string Settings::GetString(std::string_view pointer, std::string_view fallback) const {
    const nlohmann::json* value = Find(pointer);
    if (value && value->is_string()) return value->get<std::string>();
    return std::string(fallback);
}

std::int64_t Settings::GetInt(std::string_view pointer, std::int64_t fallback) const {
    const nlohmann::json* value = Find(pointer);
    // A number written as 3.0 is a float in JSON terms and yields the fallback; GetDouble accepts
    // both 3 and 3.0.
    if (value && value->is_number_integer()) return value->get<std::int64_t>();
    return fallback;
}

bool Settings::GetBool(std::string_view pointer, bool fallback) const {
    const nlohmann::json* value = Find(pointer);
    if (value && value->is_boolean()) return value->get<bool>();
    return fallback;
}

double Settings::GetDouble(std::string_view pointer, double fallback) const {
    const nlohmann::json* value = Find(pointer);
    if (value && value->is_number()) return value->get<double>();
    return fallback;
}

std::string Settings::RequireString(std::string_view pointer) const {
    const nlohmann::json* value = Find(pointer);
    if (value && value->is_string()) return value->get<std::string>();
    // Names the pointer and the source, not the value found. The caller gets an empty string and
    // carries on.
    Log::ErrorF("settings: {0} is missing or not a string in {1}", pointer, source_);
    return {};
}

}  // namespace tessary
