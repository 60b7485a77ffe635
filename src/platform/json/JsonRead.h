#pragma once
// Reading JSON that comes from outside (files, network answers, command lines, scripts): one nesting
// limit, checked before the parser runs so that nothing that walks the document later (copies,
// printing, conversions) can exhaust the stack; positions in errors; and no exception escapes, whatever
// the text (invalid syntax, numbers out of range such as 1e999, invalid UTF-8).
//
//   nlohmann::json document;
//   std::string error;
//   if (!ReadJson(text, "settings.json", document, error)) Log::Error(error);
//   // error: "settings.json: line 3, column 7: invalid JSON: syntax error ..."
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessary {

// Deeper nesting of arrays and objects than this is refused.
inline constexpr int kMaxJsonDepth = 512;

// Offset of the bracket that opens a level deeper than `maxDepth`, or npos. Brackets inside strings do
// not count; every other syntax problem is left to the parser.
std::size_t FindJsonTooDeep(std::string_view text, int maxDepth = kMaxJsonDepth);

// 1-based line and byte column of text[offset] (offset may be text.size(): the end).
void JsonLineAndColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column);

// Parses `text` into `out`. False with "<name>: line L, column C: <reason>" for text nested deeper
// than `maxDepth` or that is not JSON (`out` is left as it was).
bool ReadJson(std::string_view text, std::string_view name, nlohmann::json& out, std::string& error,
              int maxDepth = kMaxJsonDepth);

// The reason of a JSON library error without its "[json.exception...]" and position prefixes.
std::string JsonErrorReason(const std::exception& e);

}  // namespace tessary
