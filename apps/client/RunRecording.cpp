/*
 * Collects the events of a run and turns them into a JSON list that can be replayed. Write asks
 * Events for the filtered, ordered list with its closing quit, has ClientEventsText format it one
 * entry per line, and saves the text to a file. The collected events are not changed by this, so
 * the same recording can be written again with another last frame or exit code.
 */
#include "RunRecording.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/input/KeyCode.h"

namespace tessary::client {
namespace {

using Json = nlohmann::ordered_json;

// These names are part of the file format that ParseClientEvents reads back, so changing one
// breaks the replay of existing recordings. The return after the switch only serves a value
// outside the listed cases.
const char* TypeName(ClientEvent::Type type) {
    switch (type) {
        case ClientEvent::Type::Pause:
            return "pause";
        case ClientEvent::Type::Resume:
            return "resume";
        case ClientEvent::Type::Focus:
            return "focus";
        case ClientEvent::Type::Blur:
            return "blur";
        case ClientEvent::Type::PointerDown:
            return "pointerDown";
        case ClientEvent::Type::PointerUp:
            return "pointerUp";
        case ClientEvent::Type::PointerMove:
            return "pointerMove";
        case ClientEvent::Type::Key:
            return "key";
        case ClientEvent::Type::Confirm:
            return "confirm";
        case ClientEvent::Type::Quit:
            return "quit";
        case ClientEvent::Type::Seed:
            return "seed";
    }
    return "pause";
}

const char* ActionName(ClientEvent::KeyAction action) {
    switch (action) {
        case ClientEvent::KeyAction::Down:
            return "down";
        case ClientEvent::KeyAction::Up:
            return "up";
        // Press leaves the switch and shares the final return with any unlisted value.
        case ClientEvent::KeyAction::Press:
            break;
    }
    return "press";
}

Json Entry(const ClientEvent& e) {
    // ordered_json keeps insertion order, so frame and type lead each entry and the fields for its
    // type follow. A pause in frame 12 becomes {"frame":12,"type":"pause"}.
    Json entry = {{"frame", e.frame}, {"type", TypeName(e.type)}};
    switch (e.type) {
        case ClientEvent::Type::PointerDown:
        case ClientEvent::Type::PointerUp:
            entry["x"] = e.x;
            entry["y"] = e.y;
            entry["button"] = e.button;
            break;
        case ClientEvent::Type::PointerMove:
            entry["x"] = e.x;
            entry["y"] = e.y;
            break;
        case ClientEvent::Type::Key:
            entry["key"] = std::string(KeyName(e.key));
            entry["action"] = ActionName(e.action);
            break;
        case ClientEvent::Type::Quit:
            entry["code"] = e.code;
            break;
        case ClientEvent::Type::Seed:
            entry["value"] = e.seed;
            break;
        // The remaining types carry no data beyond their frame and type.
        default:
            break;
    }
    return entry;
}

}  // namespace

std::string ClientEventsText(const std::vector<ClientEvent>& events) {
    std::string text = "[";
    for (std::size_t i = 0; i < events.size(); ++i) {
        text += i == 0 ? "\n  " : ",\n  ";
        // An indent of -1 keeps the entry on one line. The replace handler turns invalid UTF-8
        // into U+FFFD, where the default handler would throw and lose the whole recording.
        text += Entry(events[i]).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    // An empty list becomes "[]" on one line; otherwise the closing bracket gets its own line.
    text += events.empty() ? "]\n" : "\n]\n";
    return text;
}

std::vector<ClientEvent> RunRecording::Events(long long lastFrame, int exitCode) const {
    std::vector<ClientEvent> events;
    for (const ClientEvent& e : events_) {
        // A quit of the events file is the closing quit below; events due after the end never happened.
        if (e.type == ClientEvent::Type::Quit || e.frame > lastFrame) continue;
        events.push_back(e);
    }
    // The sort must be stable: events of the same frame keep the order they were added in, so a
    // pointerDown stays ahead of its pointerUp.
    std::stable_sort(events.begin(), events.end(),
                     [](const ClientEvent& a, const ClientEvent& b) { return a.frame < b.frame; });
    ClientEvent quit;
    quit.type = ClientEvent::Type::Quit;
    // Later than every kept event, so appending after the sort keeps the list in order. With
    // lastFrame 10, an event in frame 11 is dropped and the quit takes frame 11.
    quit.frame = lastFrame + 1;
    // Kept in the range of a process exit status: -1 becomes 0 and 300 becomes 255.
    quit.code = std::clamp(exitCode, 0, 255);
    events.push_back(quit);
    return events;
}

bool RunRecording::Write(const std::string& path, long long lastFrame, int exitCode,
                         std::string& error) const {
    const std::string text = ClientEventsText(Events(lastFrame, exitCode));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file << text;
    // Closed before the check because buffered text may reach the disk only now; a failure here
    // sets the stream's fail state, as a failed open does.
    file.close();
    if (!file) {
        error = "cannot write the recorded events to " + path;
        return false;
    }
    return true;
}

}  // namespace tessary::client
