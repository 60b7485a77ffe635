// --record and --console: the recorded events read back as the same events, the recording keeps what
// took effect and closes with the run's quit, console lines become the events they name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ConsoleInput.h"
#include "RunRecording.h"
#include "platform/app/TempFolder.h"

namespace tessary::client {
namespace {

using Type = ClientEvent::Type;

// Coordinates are compared exactly, without a tolerance, so a recorded number must be written with
// enough digits to read back as the same float.
bool Same(const ClientEvent& a, const ClientEvent& b) {
    return a.frame == b.frame && a.type == b.type && a.x == b.x && a.y == b.y && a.button == b.button &&
           a.key == b.key && a.action == b.action && a.code == b.code;
}

// For texts that must parse. A failure is reported together with the text, and the test goes on
// with the events as the parser left them.
std::vector<ClientEvent> Parse(const std::string& text) {
    std::vector<ClientEvent> events;
    std::string error;
    EXPECT_TRUE(ParseClientEvents(text, "recorded.json", events, error)) << error << "\n" << text;
    return events;
}

TEST(RunRecordingTest, EveryEventTypeReadsBackUnchanged) {
    // The entries are not in frame order: the seed of frame 1 follows the quit of frame 12. 0.1
    // has no exact binary value, which makes it the hard case for writing, and the key "a" leaves
    // its action to the default.
    const std::string source = R"([
      {"frame": 2, "type": "pause"}, {"frame": 3, "type": "resume"}, {"frame": 4, "type": "blur"},
      {"frame": 5, "type": "focus"}, {"frame": 6, "type": "pointerDown", "x": 100.25, "y": 0.1, "button": 2},
      {"frame": 7, "type": "pointerMove", "x": -3, "y": 1e6}, {"frame": 8, "type": "pointerUp", "x": 1, "y": 2},
      {"frame": 9, "type": "key", "key": "left shift", "action": "down"}, {"frame": 9, "type": "key", "key": "a"},
      {"frame": 10, "type": "key", "key": "f1", "action": "up"}, {"frame": 11, "type": "confirm"},
      {"frame": 12, "type": "quit", "code": 7},
      {"frame": 1, "type": "seed", "value": 9007199254740992}, {"frame": 13, "type": "seed", "value": 0}])";
    const std::vector<ClientEvent> events = Parse(source);
    // Compares events and not texts, so the writer may spell out defaults or format numbers
    // differently from the source. The order has to stay, since entries are matched by index.
    const std::vector<ClientEvent> back = Parse(ClientEventsText(events));
    ASSERT_EQ(back.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_TRUE(Same(back[i], events[i])) << "entry " << i;
    // No events must still give a valid JSON list, otherwise Parse would report an error here.
    EXPECT_EQ(Parse(ClientEventsText({})).size(), 0u);
    // A seed outside what a double holds exactly, or of another kind, is refused.
    for (const char* bad :
         {R"([{"frame": 1, "type": "seed", "value": 9007199254740993}])",
          R"([{"frame": 1, "type": "seed", "value": -1}])", R"([{"frame": 1, "type": "seed"}])",
          R"([{"frame": 1, "type": "seed", "value": 1.5}])"}) {
        std::vector<ClientEvent> events;
        std::string error;
        EXPECT_FALSE(ParseClientEvents(bad, "e.json", events, error)) << bad;
        // The quotes are part of the search: the message has to name the member.
        EXPECT_NE(error.find("\"value\""), std::string::npos) << error;
    }
}

TEST(RunRecordingTest, KeepsWhatTookEffectAndClosesWithTheRunsQuit) {
    RunRecording recording;
    // Added out of frame order, with frames 9, 3, 40 and 5, so that the order in the written file
    // can only come from the recording.
    for (const ClientEvent& e : Parse(R"([{"frame": 9, "type": "pause"}, {"frame": 3, "type": "blur"},
                                          {"frame": 40, "type": "resume"}, {"frame": 5, "type": "quit", "code": 1}])"))
        recording.Add(e);
    ClientEvent confirm;
    confirm.type = Type::Confirm;
    confirm.frame = 3;
    recording.Add(confirm);  // a press made during the run, added after the file's events

    TempFolder folder;
    const std::string path = (folder.path() / "run.json").string();
    std::string error;
    // The run ends after frame 20 with code 130. The resume of frame 40 lies beyond that and is
    // dropped, the quit of frame 5 is dropped although its frame was reached, and a new quit is
    // written at frame 21. Blur, confirm and pause remain, which makes four entries.
    ASSERT_TRUE(recording.Write(path, 20, 130, error)) << error;
    std::vector<ClientEvent> written;
    ASSERT_TRUE(LoadClientEvents(path, written, error)) << error;
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0].type, Type::Blur);  // frame order, stable: the file's blur, then the press
    EXPECT_EQ(written[1].type, Type::Confirm);
    EXPECT_EQ(written[2].type, Type::Pause);  // the resume of frame 40 never happened
    EXPECT_EQ(written[3].type, Type::Quit);   // the file's quit is replaced by the run's end
    EXPECT_EQ(written[3].frame, 21);
    EXPECT_EQ(written[3].code, 130);
    // Write does not create missing parent folders; it fails and fills in the error.
    EXPECT_FALSE(recording.Write((folder.path() / "no/such/folder/run.json").string(), 20, 0, error));
    EXPECT_FALSE(error.empty());
}

TEST(ConsoleInputTest, LinesBecomeTheEventsTheyName) {
    struct Case {
        const char* line;
        std::vector<ClientEvent> expected;  // frame 10 unless a click's second half
    };
    // The default frame 10 is the one handed to ParseConsoleLine below. Other members keep their
    // defaults.
    const auto ev = [](Type type, long long frame = 10) {
        ClientEvent e;
        e.type = type;
        e.frame = frame;
        return e;
    };
    // The release has frame 11 because a click presses on the current frame and releases on the
    // next one.
    ClientEvent down = ev(Type::PointerDown), up = ev(Type::PointerUp, 11), move = ev(Type::PointerMove);
    down.x = up.x = move.x = 100;
    down.y = up.y = move.y = 200.5f;
    ClientEvent right = down;
    right.button = 1;
    // A plain "up" line is stamped with the current frame, unlike the release that belongs to a
    // click.
    ClientEvent upNow = up;
    upNow.frame = 10;
    ClientEvent shift = ev(Type::Key);
    shift.key = KeyCode::LeftShift;
    shift.action = ClientEvent::KeyAction::Down;
    ClientEvent space = ev(Type::Key);
    space.key = KeyCode::Space;
    ClientEvent quit = ev(Type::Quit);
    quit.code = 4;
    // Key names may contain spaces, so "key left shift down" has to split off only the last word
    // as the action, while "key space" has none. Outer blanks and a trailing carriage return are
    // ignored, and an empty line succeeds without events. The JSON form leaves out the frame,
    // which the caller supplies.
    for (const Case& c : std::vector<Case>{
             {"down 100 200.5 1", {right}},
             {"up 100 200.5", {upNow}},
             {"move 100 200.5", {move}},
             {"  click 100 200.5\r", {down, up}},
             {"key left shift down", {shift}},
             {"key space", {space}},
             {"pause", {ev(Type::Pause)}},
             {"focus", {ev(Type::Focus)}},
             {"confirm", {ev(Type::Confirm)}},
             {"quit 4", {quit}},
             {R"({"type": "pointerMove", "x": 100, "y": 200.5})", {move}},
             {"", {}},
         }) {
        std::vector<ClientEvent> events;
        std::string error;
        ASSERT_TRUE(ParseConsoleLine(c.line, 10, events, error)) << c.line << ": " << error;
        ASSERT_EQ(events.size(), c.expected.size()) << c.line;
        for (std::size_t i = 0; i < events.size(); ++i) EXPECT_TRUE(Same(events[i], c.expected[i])) << c.line;
    }
    // Besides unknown words, this covers surplus words ("pause now"), values out of range (button
    // 9, code 300) and a JSON line that brings its own frame, which is refused even though the
    // entry would be valid in an events file.
    for (const char* bad :
         {"jump", "down 1", "down a b", "down 1 2 9", "key nosuchkey", "quit 300", "pause now", "move 1 2 3",
          R"({"frame": 3, "type": "pause"})", "{not json", R"({"type": "fly"})"}) {
        std::vector<ClientEvent> events;
        std::string error;
        EXPECT_FALSE(ParseConsoleLine(bad, 10, events, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        // A refused line must not leave half of its events behind.
        EXPECT_TRUE(events.empty()) << bad;
    }
}

TEST(ConsoleInputTest, ReadsCompleteLinesWithoutBlockingAndNoticesTheEnd) {
    // A pipe takes the place of the terminal, so the test decides exactly how the bytes are split
    // between reads.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ConsoleInput console(fds[0]);
    EXPECT_TRUE(console.TakeLines().empty()) << "nothing typed yet: no wait";
    ASSERT_EQ(::write(fds[1], "pause\nmove 1", 12), 12);
    // The unfinished "move 1" is held back and joined with the " 2" of the next write. Returning
    // it early would give a command with a coordinate missing.
    EXPECT_EQ(console.TakeLines(), std::vector<std::string>{"pause"});
    ASSERT_EQ(::write(fds[1], " 2\nresume", 9), 9);
    EXPECT_EQ(console.TakeLines(), std::vector<std::string>{"move 1 2"});
    ::close(fds[1]);
    // "resume" never got a newline. The end of the input completes it, so the last line is
    // delivered before the console counts as closed.
    EXPECT_EQ(console.TakeLines(), std::vector<std::string>{"resume"});
    EXPECT_FALSE(console.open());
    ::close(fds[0]);
}

}  // namespace
}  // namespace tessary::client
