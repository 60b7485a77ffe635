#pragma once
// Reading and writing the JSON text of scene and template files.
//
// Parsing checks the nesting depth before the parser runs (so a hostile file cannot exhaust the
// stack of anything that walks the document later) and turns parser errors into
// "<file>: line L, column C: <reason>" with the position of the offending byte (1-based, columns
// counted in bytes). Writing is deterministic: two-space indentation, keys in the order the writer
// inserted them, UTF-8 kept as is, a final newline.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/json/JsonRead.h"

namespace tessary::serial {

// Deeper JSON nesting (arrays and objects) than kMaxJsonDepth is refused.

bool ParseJsonText(std::string_view text, std::string_view fileName, nlohmann::json& out, std::string& error);
// False when a string is not valid UTF-8 (such a file could not be read back).
bool DumpJsonText(const nlohmann::ordered_json& document, std::string& out, std::string& error);

// Whole-file helpers: errors name the path.
bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error);
// Writes beside the target and renames over it, so a failed save leaves the old file intact.
bool WriteTextFile(const std::filesystem::path& path, std::string_view text, std::string& error);

}  // namespace tessary::serial
