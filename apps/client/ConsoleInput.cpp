/*
 * Turns text typed on a file descriptor into client events. TakeLines gathers whatever bytes are
 * ready and hands back complete lines, keeping an unfinished tail for its next call.
 * ParseConsoleLine takes one such line, either a JSON object or a short command that ShortForm
 * rewrites as JSON entries, and stamps it with the caller's frame. Both routes end in
 * ParseClientEvents, so typed input passes the same checks as an events array, and events reach
 * the caller's list only if the entire line was accepted.
 */
#include "ConsoleInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tessary::client {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxLine = 4096;

std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A word that is a number (JSON reads it, so the event checks see its real value).
bool Number(const std::string& word, Json& out) {
    // The false argument makes a syntax error yield a discarded value rather than an exception, so
    // "12a" is simply refused while "1.5" is kept as a fraction.
    out = Json::parse(word, nullptr, false);
    return !out.is_discarded() && out.is_number();
}

// The words of a short form as an entry of the --events format.
bool ShortForm(const std::vector<std::string>& w, long long frame, std::vector<Json>& entries,
               std::string& error) {
    const std::string& verb = w[0];
    const auto numbers = [&](std::size_t from, std::size_t least, std::size_t most, std::vector<Json>& out) {
        // w[0] is the verb, so the count of arguments is one less than the words: "click 5 9 1"
        // has three, which fits the limits 2 to 3.
        if (w.size() - 1 < least || w.size() - 1 > most) return false;
        for (std::size_t i = from; i < w.size(); ++i) {
            Json n;
            if (!Number(w[i], n)) return false;
            out.push_back(n);
        }
        return true;
    };
    std::vector<Json> n;
    if (verb == "pause" || verb == "resume" || verb == "focus" || verb == "blur" || verb == "confirm") {
        if (w.size() != 1) {
            error = "\"" + verb + "\" takes nothing after it";
            return false;
        }
        entries.push_back({{"frame", frame}, {"type", verb}});
        return true;
    }
    if (verb == "quit") {
        if (!numbers(1, 0, 1, n)) {
            error = "quit [CODE]";
            return false;
        }
        Json entry = {{"frame", frame}, {"type", "quit"}};
        if (!n.empty()) entry["code"] = n[0];
        entries.push_back(entry);
        return true;
    }
    if (verb == "move") {
        if (!numbers(1, 2, 2, n)) {
            error = "move X Y";
            return false;
        }
        entries.push_back({{"frame", frame}, {"type", "pointerMove"}, {"x", n[0]}, {"y", n[1]}});
        return true;
    }
    if (verb == "down" || verb == "up" || verb == "click") {
        if (!numbers(1, 2, 3, n)) {
            error = verb + " X Y [BUTTON]";
            return false;
        }
        const Json button = n.size() > 2 ? n[2] : Json(0);
        const auto pointer = [&](const char* type, long long at) {
            entries.push_back({{"frame", at}, {"type", type}, {"x", n[0]}, {"y", n[1]}, {"button", button}});
        };
        if (verb != "up") pointer("pointerDown", frame);
        if (verb == "up") pointer("pointerUp", frame);
        // A click in frame 10 becomes a press due in 10 and a release due in 11, both at the same
        // point with the same button.
        if (verb == "click") pointer("pointerUp", frame + 1);
        return true;
    }
    if (verb == "key") {
        if (w.size() < 2 || w.size() > 3) {
            error = "key NAME [press|down|up]";
            return false;
        }
        // Key names may hold a space ("left shift"): a last word that is no action belongs to the name.
        std::string name = w[1];
        std::string action = "press";
        if (w.size() == 3) {
            if (w[2] == "press" || w[2] == "down" || w[2] == "up") {
                action = w[2];
            } else {
                name += " " + w[2];
            }
        }
        entries.push_back({{"frame", frame}, {"type", "key"}, {"key", name}, {"action", action}});
        return true;
    }
    error = "unknown command \"" + verb + "\"";
    return false;
}

}  // namespace

bool ParseConsoleLine(std::string_view line, long long frame, std::vector<ClientEvent>& out,
                      std::string& error) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) return true;
    std::vector<Json> entries;
    if (line.front() == '{') {
        Json entry = Json::parse(line, nullptr, false);
        if (entry.is_discarded() || !entry.is_object()) {
            error = "not a JSON object";
            return false;
        }
        if (entry.contains("frame")) {
            error = "\"frame\" is not given on the console (a line applies to the next frame)";
            return false;
        }
        entry["frame"] = frame;
        entries.push_back(std::move(entry));
    } else {
        // "left shift" needs the words split by the short form itself.
        std::vector<std::string> words = Words(line);
        // Joins a two-word name so that the action stays last: "key left shift down" becomes
        // "key", "left shift", "down". With three words ShortForm decides by itself whether the
        // last one is an action.
        if (words.size() == 4 && words[0] == "key") {
            words[1] += " " + words[2];
            words.erase(words.begin() + 2);
        }
        if (!ShortForm(words, frame, entries, error)) return false;
    }
    // A local list is filled first, so a refused line leaves the caller's list as it was.
    std::vector<ClientEvent> events;
    if (!ParseClientEvents(Json(entries).dump(), "console", events, error)) return false;
    out.insert(out.end(), events.begin(), events.end());
    return true;
}

std::vector<std::string> ConsoleInput::TakeLines() {
    std::vector<std::string> lines;
    while (open_) {
        // A timeout of zero makes poll return at once, so the caller does not wait for typing;
        // read is called only when poll reports something, which includes a closed other end.
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[1024];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            open_ = false;  // end of input: a last line without its line end still counts
            if (!pending_.empty()) lines.push_back(std::move(pending_));
            pending_.clear();
            break;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        // If "pau" is read first and "se\nqu" next, this hands out "pause" and leaves "qu"
        // pending.
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            lines.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        // A line longer than any command is cut into pieces that each fail to read.
        if (pending_.size() > kMaxLine) {
            // Complete lines are already cut out here, so the size is that of the unfinished tail
            // alone; a piece can exceed the limit by up to one 1024-byte read.
            lines.push_back(std::move(pending_));
            // A moved-from string has no defined content, so it is cleared before more bytes are
            // appended.
            pending_.clear();
        }
    }
    return lines;
}

}  // namespace tessary::client
