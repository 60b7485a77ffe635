/*
 * Wraps JSON parsing, JSON writing and whole-file access so that failures come back as false with
 * a message, and adds the path to file errors.
 */
#include "platform/serial/JsonText.h"

#include <fstream>
#include <system_error>

#include "platform/app/AtomicFile.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"

namespace tessary::serial {

bool ParseJsonText(std::string_view text, std::string_view fileName, nlohmann::json& out,
                   std::string& error) {
    return ReadJson(text, fileName, out, error);
}

bool DumpJsonText(const nlohmann::ordered_json& document, std::string& out, std::string& error) {
    try {
        // The strict handler throws on invalid UTF-8. `out` is assigned only from a finished dump,
        // so it keeps its old content in that case.
        out = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
        out += '\n';
        return true;
    } catch (const nlohmann::json::type_error& e) {
        error = Format("cannot write the file: {0}", JsonErrorReason(e));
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
    // Reaching the end of the file is normal here; only `bad` marks a real read failure.
    if (in.bad()) {
        error = Format("{0}: read error", path.generic_string());
        return false;
    }
    return true;
}

bool WriteTextFile(const std::filesystem::path& path, std::string_view text, std::string& error) {
    std::string reason;
    // `reason` carries only the cause; the path is put in front below.
    if (WriteFileAtomically(path, text, reason)) return true;
    error = Format("{0}: cannot save the file: {1}", path.generic_string(), reason);
    return false;
}

}  // namespace tessary::serial
