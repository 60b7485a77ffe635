#include "platform/serial/JsonText.h"

#include "platform/app/AtomicFile.h"

#include <fstream>
#include <system_error>

#include "platform/log/Log.h"

namespace tessary::serial {
namespace {

// 1-based line and byte column of text[offset] (offset may be text.size(): the end).
std::string Position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return Format("line {0}, column {1}", line, offset - lineStart + 1);
}

// Offset of the bracket that opens level kMaxJsonDepth + 1, or npos. Brackets inside strings do not
// count; the parser reports every other syntax problem.
std::size_t FindTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " prefix.
std::string Reason(const char* what) {
    std::string_view text(what);
    if (const std::size_t at = text.find("column "); at != std::string_view::npos) {
        if (const std::size_t colon = text.find(": ", at); colon != std::string_view::npos)
            return std::string(text.substr(colon + 2));
    }
    if (const std::size_t bracket = text.find("] "); bracket != std::string_view::npos)
        return std::string(text.substr(bracket + 2));
    return std::string(text);
}

}  // namespace

bool ParseJsonText(std::string_view text, std::string_view fileName, nlohmann::json& out,
                   std::string& error) {
    if (const std::size_t at = FindTooDeep(text); at != std::string_view::npos) {
        error = Format("{0}: {1}: JSON nested deeper than {2} levels", fileName, Position(text, at),
                       kMaxJsonDepth);
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` counts the characters read, the offending one included.
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        error = Format("{0}: {1}: invalid JSON: {2}", fileName, Position(text, offset), Reason(e.what()));
        return false;
    }
}

bool DumpJsonText(const nlohmann::ordered_json& document, std::string& out, std::string& error) {
    try {
        out = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
        out += '\n';
        return true;
    } catch (const nlohmann::json::type_error& e) {
        error = Format("cannot write the file: {0}", Reason(e.what()));
        return false;
    }
}

bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Format("{0}: cannot open the file", path.generic_string());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = Format("{0}: read error", path.generic_string());
        return false;
    }
    return true;
}

bool WriteTextFile(const std::filesystem::path& path, std::string_view text, std::string& error) {
    std::string reason;
    if (WriteFileAtomically(path, text, reason)) return true;
    error = Format("{0}: cannot save the file: {1}", path.generic_string(), reason);
    return false;
}

}  // namespace tessary::serial
