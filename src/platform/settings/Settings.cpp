#include "platform/settings/Settings.h"

#include <fstream>
#include <sstream>

#include "platform/log/Log.h"

namespace tessary {

Settings& Settings::Current() {
    static Settings settings;
    return settings;
}

void LineAndColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

bool Settings::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read settings file " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        nlohmann::json parsed = nlohmann::json::parse(text);
        if (!parsed.is_object()) {
            error = path + ": the settings file must hold a JSON object";
            return false;
        }
        Load(std::move(parsed), path);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        std::size_t line = 0, column = 0;
        LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        error = Format("{0}:{1}:{2}: invalid JSON", path, line, column);
        return false;
    }
}

void Settings::Load(nlohmann::json document, std::string sourceName) {
    document_ = std::move(document);
    source_ = std::move(sourceName);
}

std::optional<nlohmann::json> Settings::Find(std::string_view pointer) const {
    try {
        const nlohmann::json::json_pointer ptr{std::string(pointer)};
        if (!document_.contains(ptr)) return std::nullopt;
        return document_.at(ptr);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string Settings::GetString(std::string_view pointer, std::string_view fallback) const {
    auto value = Find(pointer);
    if (value && value->is_string()) return value->get<std::string>();
    return std::string(fallback);
}

std::int64_t Settings::GetInt(std::string_view pointer, std::int64_t fallback) const {
    auto value = Find(pointer);
    if (value && value->is_number_integer()) return value->get<std::int64_t>();
    return fallback;
}

bool Settings::GetBool(std::string_view pointer, bool fallback) const {
    auto value = Find(pointer);
    if (value && value->is_boolean()) return value->get<bool>();
    return fallback;
}

double Settings::GetDouble(std::string_view pointer, double fallback) const {
    auto value = Find(pointer);
    if (value && value->is_number()) return value->get<double>();
    return fallback;
}

std::string Settings::RequireString(std::string_view pointer) const {
    auto value = Find(pointer);
    if (value && value->is_string()) return value->get<std::string>();
    Log::ErrorF("settings: {0} is missing or not a string in {1}", pointer, source_);
    return {};
}

}  // namespace tessary
