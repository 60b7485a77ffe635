/*
 * Turns the text of an events file into a vector of ClientEvent, or into one error line naming the
 * file and the entry. LoadClientEvents reads the bytes and hands them to ParseClientEvents, which
 * walks the JSON list and has ReadEntry check and fill one event at a time. The type word is
 * looked up in a constant table, and the type found then decides which members are accepted and
 * converted. The first bad entry ends the parse, and the caller's vector is replaced only when the
 * whole list has passed.
 */
#include "ClientEvents.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/json/JsonRead.h"

namespace tessary::client {
namespace {

using Json = nlohmann::json;

const std::map<std::string, ClientEvent::Type, std::less<>> kTypes = {
    {"pause", ClientEvent::Type::Pause},
    {"resume", ClientEvent::Type::Resume},
    {"focus", ClientEvent::Type::Focus},
    {"blur", ClientEvent::Type::Blur},
    {"pointerDown", ClientEvent::Type::PointerDown},
    {"pointerUp", ClientEvent::Type::PointerUp},
    {"pointerMove", ClientEvent::Type::PointerMove},
    {"key", ClientEvent::Type::Key},
    {"confirm", ClientEvent::Type::Confirm},
    {"quit", ClientEvent::Type::Quit},
    {"seed", ClientEvent::Type::Seed},
};

// Members each type accepts besides "frame" and "type".
std::set<std::string> AllowedMembers(ClientEvent::Type type) {
    // A type that falls to the default takes no member of its own, so {"frame": 3, "type":
    // "pause", "x": 1} is rejected. A new type with members needs a case here as well as a row in
    // kTypes.
    switch (type) {
        case ClientEvent::Type::PointerDown:
        case ClientEvent::Type::PointerUp:
            return {"x", "y", "button"};
        case ClientEvent::Type::PointerMove:
            return {"x", "y"};
        case ClientEvent::Type::Key:
            return {"key", "action"};
        case ClientEvent::Type::Quit:
            return {"code"};
        case ClientEvent::Type::Seed:
            return {"value"};
        default:
            return {};
    }
}

// On failure `what` holds only the reason; ParseClientEvents puts the file name and index in
// front. The event may be half filled by then and must not be used.
bool ReadEntry(const Json& entry, ClientEvent& event, std::string& what) {
    if (!entry.is_object()) {
        what = "must be an object";
        return false;
    }
    const auto frame = entry.find("frame");
    // The tests run left to right, so the value is read only once it is known to be an integer.
    // 30.0 is a float to the JSON library and is refused.
    if (frame == entry.end() || !frame->is_number_integer() || frame->get<long long>() < 1) {
        what = "\"frame\" must be an integer of at least 1";
        return false;
    }
    event.frame = frame->get<long long>();
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
        what = "\"type\" must be a text";
        return false;
    }
    const auto known = kTypes.find(type->get<std::string>());
    if (known == kTypes.end()) {
        what = "unknown type \"" + type->get<std::string>() + "\"";
        return false;
    }
    event.type = known->second;
    const std::set<std::string> allowed = AllowedMembers(event.type);
    // Unknown members are looked for before the optional ones are read. Otherwise "buton": 2 would
    // pass unnoticed and the button would quietly stay 0.
    for (const auto& [key, value] : entry.items()) {
        if (key == "frame" || key == "type") continue;
        if (!allowed.count(key)) {
            what = "unknown member \"" + key + "\" for type \"" + known->first + "\"";
            return false;
        }
        // Beyond the float range the conversion to a coordinate would be undefined.
        if ((key == "x" || key == "y") &&
            (!value.is_number() || !(std::abs(value.get<double>()) < 3.4028235677973366e38))) {
            what = "\"" + key + "\" must be a number within the float range";
            return false;
        }
    }
    // A missing coordinate becomes 0; one that is present has already been checked as a number by
    // the loop above.
    if (allowed.count("x")) {
        event.x = entry.value("x", 0.0f);
        event.y = entry.value("y", 0.0f);
    }
    if (allowed.count("button")) {
        // Fetched as Json and not as int, so that 1.5 reaches the integer check instead of being
        // cut to 1.
        const Json button = entry.value("button", Json(0));
        // Compared at full width: 4294967299 must not wrap into a valid button.
        if (!button.is_number_integer() || button.get<long long>() < 0 || button.get<long long>() > 6) {
            what = "\"button\" must be an integer 0..6";
            return false;
        }
        event.button = button.get<int>();
    }
    if (event.type == ClientEvent::Type::Key) {
        const auto key = entry.find("key");
        if (key == entry.end() || !key->is_string() || !ParseKeyName(key->get<std::string>(), event.key)) {
            what = "\"key\" must be a key name (\"space\", \"a\", \"escape\", ...)";
            return false;
        }
        const Json action = entry.value("action", Json("press"));
        if (!action.is_string()) {
            what = "\"action\" must be \"press\", \"down\" or \"up\"";
            return false;
        }
        if (action == "press") {
            event.action = ClientEvent::KeyAction::Press;
        } else if (action == "down") {
            event.action = ClientEvent::KeyAction::Down;
        } else if (action == "up") {
            event.action = ClientEvent::KeyAction::Up;
        } else {
            what = "\"action\" must be \"press\", \"down\" or \"up\"";
            return false;
        }
    }
    if (event.type == ClientEvent::Type::Seed) {
        // Unlike "button" and "code", this member has no default: a seed event without it is an
        // error.
        const auto value = entry.find("value");
        // Integers a double holds exactly, so the value reads the same in every JSON tool.
        if (value == entry.end() || !value->is_number_integer() || value->get<long long>() < 0 ||
            value->get<long long>() > (1LL << 53)) {
            what = "\"value\" must be an integer 0..9007199254740992";
            return false;
        }
        event.seed = value->get<long long>();
    }
    if (event.type == ClientEvent::Type::Quit) {
        // 255 is the largest status a POSIX process can hand to its parent; 256 would arrive as 0.
        const Json code = entry.value("code", Json(0));
        if (!code.is_number_integer() || code.get<long long>() < 0 || code.get<long long>() > 255) {
            what = "\"code\" must be an integer 0..255";
            return false;
        }
        event.code = code.get<int>();
    }
    return true;
}

}  // namespace

bool ParseClientEvents(const std::string& text, const std::string& fileName, std::vector<ClientEvent>& out,
                       std::string& error) {
    Json document;
    if (!ReadJson(text, fileName, document, error)) return false;
    if (!document.is_array()) {
        error = fileName + ": the events must be a JSON list";
        return false;
    }
    std::vector<ClientEvent> events;
    for (std::size_t i = 0; i < document.size(); ++i) {
        // Built anew for each entry, so members its type does not use keep their defaults and not
        // the values of the entry before.
        ClientEvent event;
        std::string what;
        bool read = false;
        try {
            read = ReadEntry(document[i], event, what);
        } catch (const Json::exception& e) {  // a member of an unexpected kind the checks missed
            what = JsonErrorReason(e);
        }
        if (!read) {
            // The index counts from 0: a mistake in the second entry is reported as "entry 1".
            error = fileName + ": entry " + std::to_string(i) + ": " + what;
            return false;
        }
        events.push_back(event);
    }
    // An empty list is valid and leaves `out` empty.
    out = std::move(events);
    return true;
}

bool LoadClientEvents(const std::string& path, std::vector<ClientEvent>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the events file " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseClientEvents(text.str(), path, out, error);
}

}  // namespace tessary::client
