/*
 * Turns a JSON object of method names into lists of prepared answers and plays them back one call
 * at a time. LoadFile checks the size and reads the text, then hands it to Parse, which validates
 * each entry through ReadAnswer and ReadMessage. Errors grow a location prefix on the way down,
 * such as "file: Login[1].messages[0]". Next then looks up a call and moves that entry's position
 * forward, so the script is stateful between calls.
 */
#include "platform/sdk/SdkAnswerScript.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json/JsonRead.h"

namespace tessary {
namespace {

using Json = nlohmann::json;

// Answer files are small hand-written lists; anything bigger is a mistake.
constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;

// Fills `out` from the "message" and "json" members of `value`, which is either an element of
// "messages" or a whole answer object that carries the pair itself. Other members are not looked
// at here.
bool ReadMessage(const Json& value, const std::string& where, SdkScriptedAnswer::Message& out,
                 std::string& error) {
    // The order matters: indexing a const JSON object by an absent key is undefined, so `contains`
    // has to come first.
    if (!value.is_object() || !value.contains("message") || !value["message"].is_string() ||
        value["message"].get<std::string>().empty()) {
        error = where + ": a message needs \"message\" (the answer's name)";
        return false;
    }
    out.method = value["message"].get<std::string>();
    const Json* json = value.contains("json") ? &value["json"] : nullptr;
    // An absent or null "json" becomes an empty object text, so the receiver still gets a JSON
    // object. A text is passed on without quotes, and other values are serialised: {"code": 7}
    // becomes {"code":7}.
    if (!json || json->is_null()) {
        out.payload = "{}";
    } else {
        out.payload = json->is_string() ? json->get<std::string>() : json->dump();
    }
    return true;
}

bool ReadAnswer(const Json& value, const std::string& where, SdkScriptedAnswer& out, std::string& error) {
    if (!value.is_object()) {
        error = where + ": an answer must be a JSON object";
        return false;
    }
    // A misspelt member such as "mesage" is refused here instead of silently giving an answer that
    // does nothing.
    static const char* const kKnown[] = {"result", "message", "json", "messages", "null", "missing", "fail"};
    for (const auto& [key, member] : value.items()) {
        bool known = false;
        for (const char* k : kKnown) known = known || key == k;
        if (!known) {
            error = where + ": unknown member \"" + key + "\"";
            return false;
        }
    }
    if (value.contains("result")) {
        const Json& result = value["result"];
        if (result.is_string()) {
            out.result = result.get<std::string>();
        } else if (result.is_boolean()) {
            out.result = result.get<bool>();
        } else if (result.is_number_integer()) {
            const std::int64_t n = result.get<std::int64_t>();
            // The variant's integer kind follows the size: 30 is stored as 32-bit, 3000000000 as
            // 64-bit. Fractional numbers do not reach this branch and are refused below.
            if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
                out.result = static_cast<std::int32_t>(n);
            else
                out.result = n;
        } else if (!result.is_null()) {
            error = where + ": \"result\" must be a text, a boolean or an integer";
            return false;
        }
    }
    // The single message goes in before those of "messages", so an answer holding both keeps this
    // one first.
    if (value.contains("message")) {
        SdkScriptedAnswer::Message message;
        if (!ReadMessage(value, where, message, error)) return false;
        out.messages.push_back(std::move(message));
    }
    if (value.contains("messages")) {
        const Json& list = value["messages"];
        if (!list.is_array()) {
            error = where + ": \"messages\" must be a list";
            return false;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            SdkScriptedAnswer::Message message;
            if (!ReadMessage(list[i], where + ".messages[" + std::to_string(i) + "]", message, error))
                return false;
            out.messages.push_back(std::move(message));
        }
    }
    // Reads an optional boolean member. An absent key leaves `set` as it was and counts as
    // success; false is returned only for a value of the wrong type.
    const auto flag = [&](const char* key, bool& set) {
        if (!value.contains(key)) return true;
        if (!value[key].is_boolean()) {
            error = where + ": \"" + key + "\" must be true or false";
            return false;
        }
        set = value[key].get<bool>();
        return true;
    };
    bool isNull = false;
    bool missing = false;
    if (!flag("null", isNull) || !flag("missing", missing)) return false;
    if (value.contains("fail")) {
        if (!value["fail"].is_string() || value["fail"].get<std::string>().empty()) {
            error = where + ": \"fail\" must be a non-empty text";
            return false;
        }
        out.failure = value["fail"].get<std::string>();
    }
    // Adds the three conditions as 0 or 1. "null" and "missing" both true give 1 + 1 + 0 = 2 and
    // are refused, while {"null": false, "fail": "x"} gives 1 and passes. This must run before the
    // two assignments below, which overwrite `failure`.
    if (isNull + missing + !out.failure.empty() > 1) {
        error = where + ": \"null\", \"missing\" and \"fail\" exclude each other";
        return false;
    }
    if (isNull) out.failure = "java.lang.NullPointerException";
    if (missing) out.failure = "java.lang.NoSuchMethodError";
    return true;
}

}  // namespace

bool SdkAnswerScript::Parse(std::string_view text, std::string_view name, std::string& error) {
    Json document;
    if (!ReadJson(text, name, document, error)) return false;
    if (!document.is_object()) {
        error = std::string(name) + ": the SDK answers must be a JSON object of method names";
        return false;
    }
    // Entries collect in a local map and replace `answers_` only once all have parsed, so a bad
    // script leaves the current one playing. A successful parse also restarts the lists, since new
    // entries begin at position 0.
    std::map<std::string, Entry, std::less<>> answers;
    for (const auto& [key, value] : document.items()) {
        const std::string where = std::string(name) + ": " + key;
        if (key.empty()) {
            error = std::string(name) + ": an empty method name";
            return false;
        }
        Entry entry;
        if (value.is_array()) {
            // Next indexes the list without checking its size, so an entry must hold at least one
            // answer.
            if (value.empty()) {
                error = where + ": an empty answer list";
                return false;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                SdkScriptedAnswer answer;
                if (!ReadAnswer(value[i], where + "[" + std::to_string(i) + "]", answer, error)) return false;
                entry.answers.push_back(std::move(answer));
            }
        } else {
            SdkScriptedAnswer answer;
            if (!ReadAnswer(value, where, answer, error)) return false;
            entry.answers.push_back(std::move(answer));
        }
        answers.emplace(key, std::move(entry));
    }
    answers_ = std::move(answers);
    return true;
}

bool SdkAnswerScript::LoadFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error-code overload reports a missing file without throwing, and the size is known
    // before any content is held in memory.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path + ": cannot read the SDK answers file";
        return false;
    }
    if (size > kMaxScriptBytes) {
        error = path + ": the SDK answers file is larger than 4 MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened is caught here: its stream has failed without reaching the
    // end.
    if (!in && !in.eof()) {
        error = path + ": cannot read the SDK answers file";
        return false;
    }
    return Parse(text.str(), path, error);
}

std::optional<SdkScriptedAnswer> SdkAnswerScript::Next(std::string_view className, std::string_view method) {
    std::string qualified = std::string(className) + "." + std::string(method);
    auto it = answers_.find(qualified);
    // The class-qualified key is tried first, so the bare method name serves only classes without
    // an entry of their own.
    if (it == answers_.end()) it = answers_.find(method);
    if (it == answers_.end()) return std::nullopt;
    Entry& entry = it->second;
    const SdkScriptedAnswer& answer = entry.answers[entry.next];
    // Stops at the last index. With two answers, the calls return numbers 0, 1, 1 and so on.
    // `answer` still refers to the element chosen before the step and is copied on return.
    if (entry.next + 1 < entry.answers.size()) ++entry.next;
    return answer;
}

}  // namespace tessary
