/*
 * Parses JSON text and turns failures into messages that name the source and, where known, the
 * position. ReadJson scans the text with FindJsonTooDeep first and gives it to the nlohmann parser
 * only if that passes. Both steps report a byte offset, which At converts through
 * JsonLineAndColumn, while JsonErrorReason trims the library's own wording.
 */
#include "platform/json/JsonRead.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {

std::size_t FindJsonTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so \" does not end the string. A backslash at
                // the very end moves i past the size, which the loop condition handles.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Tested after the increment: with maxDepth 2, "[[[" returns offset 2, the third
            // bracket.
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            // Bracket kinds are not matched and the count may drop below zero; such text is
            // invalid JSON, which the parser reports.
            --depth;
        }
    }
    return std::string_view::npos;
}

void JsonLineAndColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
    offset = std::min(offset, text.size());
    line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = offset - lineStart + 1;
}

std::string JsonErrorReason(const std::exception& e) {
    std::string_view text(e.what());
    if (const std::size_t at = text.find("column "); at != std::string_view::npos) {
        if (const std::size_t colon = text.find(": ", at); colon != std::string_view::npos)
            return std::string(text.substr(colon + 2));
    }
    if (const std::size_t bracket = text.find("] "); bracket != std::string_view::npos)
        return std::string(text.substr(bracket + 2));
    return std::string(text);
}

namespace {

std::string At(std::string_view name, std::string_view text, std::size_t offset) {
    std::size_t line = 0, column = 0;
    JsonLineAndColumn(text, offset, line, column);
    return Format("{0}: line {1}, column {2}", name, line, column);
}

}  // namespace

bool ReadJson(std::string_view text, std::string_view name, nlohmann::json& out, std::string& error,
              int maxDepth) {
    if (const std::size_t at = FindJsonTooDeep(text, maxDepth); at != std::string_view::npos) {
        error = Format("{0}: JSON nested deeper than {1} levels", At(name, text, at), maxDepth);
        return false;
    }
    try {
        // The assignment happens only once parse has returned, so a throw leaves out unchanged.
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` counts the characters read, the offending one included.
        error =
            Format("{0}: invalid JSON: {1}", At(name, text, e.byte > 0 ? e.byte - 1 : 0), JsonErrorReason(e));
    } catch (const std::exception& e) {
        // Numbers out of range (1e999) and the like carry no position.
        error = Format("{0}: invalid JSON: {1}", name, JsonErrorReason(e));
    }
    return false;
}

}  // namespace tessary
