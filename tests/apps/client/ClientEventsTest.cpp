// The --events file of tessary-client: every event type, its members and the errors that name the entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientEvents.h"
#include "platform/app/TempFolder.h"

namespace tessary::client {
namespace {

using Type = ClientEvent::Type;

// Wraps one entry in a list and parses it. EXPECT is used because ASSERT macros cannot leave a
// function that returns a value, so a failed parse yields a default event and the caller's own
// checks still run.
ClientEvent ParseOne(const std::string& entry) {
    std::vector<ClientEvent> events;
    std::string error;
    EXPECT_TRUE(ParseClientEvents("[" + entry + "]", "events.json", events, error)) << entry << ": " << error;
    EXPECT_EQ(events.size(), 1u) << entry;
    return events.empty() ? ClientEvent{} : events[0];
}

TEST(ClientEventsTest, EveryTypeWithItsMembers) {
    struct Case {
        const char* entry;
        Type type;
    };
    // Each row carries just the members its type needs, all at frame 3. PointerDown and PointerUp
    // are checked further down, together with the button they may leave out.
    for (const Case& c :
         std::vector<Case>{{R"({"frame": 3, "type": "pause"})", Type::Pause},
                           {R"({"frame": 3, "type": "resume"})", Type::Resume},
                           {R"({"frame": 3, "type": "focus"})", Type::Focus},
                           {R"({"frame": 3, "type": "blur"})", Type::Blur},
                           {R"({"frame": 3, "type": "confirm"})", Type::Confirm},
                           {R"({"frame": 3, "type": "pointerMove", "x": 1, "y": 2})", Type::PointerMove},
                           {R"({"frame": 3, "type": "key", "key": "a"})", Type::Key},
                           {R"({"frame": 3, "type": "quit"})", Type::Quit}}) {
        const ClientEvent e = ParseOne(c.entry);
        EXPECT_EQ(e.type, c.type) << c.entry;
        // The shared frame proves that the common member is read for each type, not only for those
        // with extra members.
        EXPECT_EQ(e.frame, 3) << c.entry;
    }

    const ClientEvent down =
        ParseOne(R"({"frame": 50, "type": "pointerDown", "x": 100, "y": 200.5, "button": 2})");
    EXPECT_EQ(down.type, Type::PointerDown);
    EXPECT_FLOAT_EQ(down.x, 100.0f);
    // 200.5 has an exact float value, so the half survives only if coordinates are not read as
    // integers.
    EXPECT_FLOAT_EQ(down.y, 200.5f);
    EXPECT_EQ(down.button, 2);
    // Button is optional for pointer events, and leaving it out means button 0.
    EXPECT_EQ(ParseOne(R"({"frame": 1, "type": "pointerUp", "x": 0, "y": 0})").button, 0);

    const ClientEvent key = ParseOne(R"({"frame": 60, "type": "key", "key": "space", "action": "up"})");
    EXPECT_EQ(key.key, KeyCode::Space);
    EXPECT_EQ(key.action, ClientEvent::KeyAction::Up);
    // A key entry without an action becomes a Press, which is a value distinct from Down and Up.
    EXPECT_EQ(ParseOne(R"({"frame": 1, "type": "key", "key": "escape"})").action,
              ClientEvent::KeyAction::Press);

    EXPECT_EQ(ParseOne(R"({"frame": 90, "type": "quit", "code": 7})").code, 7);
}

TEST(ClientEventsTest, BadEntriesNameTheEntryAndWhatIsWrong) {
    struct Case {
        // The whole text of the file rather than one entry, since some rows break the list itself.
        std::string text;
        const char* error;
    };
    // Some rows sit on a limit. 4294967299 is 2^32 + 3 and would become the valid button 3 if it
    // were narrowed to 32 bits before the range check. -1e300 fits a double but not a float, while
    // 1e999 overflows even a double and is refused as JSON. The 100000 brackets are stopped at
    // column 513, so 512 levels are accepted before the error. The cut text has 13 characters,
    // hence column 14, one past its end.
    for (const Case& c : std::vector<Case>{
             {R"([{"frame": 1, "type": "pause"}, {"frame": 2, "type": "jump"}])",
              "events.json: entry 1: unknown type \"jump\""},
             {R"([{"frame": 2, "type": "confirm", "x": 1}])",
              "entry 0: unknown member \"x\" for type \"confirm\""},
             {R"([{"frame": 2, "type": "pause", "code": 1}])", "unknown member \"code\" for type \"pause\""},
             {R"([{"frame": 0, "type": "confirm"}])", "\"frame\" must be an integer of at least 1"},
             {R"([{"frame": 1.5, "type": "pause"}])", "\"frame\" must be an integer of at least 1"},
             {R"([{"type": "pause"}])", "\"frame\" must be an integer of at least 1"},
             {R"([{"frame": 1, "type": 4}])", "\"type\" must be a text"},
             {R"([{"frame": 1, "type": "pointerMove", "x": "1", "y": 0}])", "\"x\" must be a number"},
             {R"([{"frame": 1, "type": "pointerMove", "x": 0, "y": -1e300}])",
              "\"y\" must be a number within the float range"},
             {R"([{"frame": 1, "type": "pointerDown", "button": 7}])", "\"button\" must be an integer 0..6"},
             {R"([{"frame": 1, "type": "pointerDown", "button": 4294967299}])",
              "\"button\" must be an integer 0..6"},
             {R"([{"frame": 1, "type": "key", "key": "nokey"}])", "\"key\" must be a key name"},
             {R"([{"frame": 1, "type": "key"}])", "\"key\" must be a key name"},
             {R"([{"frame": 1, "type": "key", "key": "a", "action": "hold"}])",
              "\"action\" must be \"press\", \"down\" or \"up\""},
             {R"([{"frame": 1, "type": "quit", "code": 256}])", "\"code\" must be an integer 0..255"},
             {R"([3])", "entry 0: must be an object"},
             {R"({"frame": 1, "type": "pause"})", "events.json: the events must be a JSON list"},
             {R"([{"frame": 1, "type": "key", "key": "a", "action": 5}])",
              "\"action\" must be \"press\", \"down\" or \"up\""},
             {R"([{"frame": 1, "type": "key", "key": "a", "action": null}])", "\"action\" must be"},
             {R"([{"frame": 1e999, "type": "pause"}])", "events.json: invalid JSON: number overflow"},
             {std::string(100000, '[') + std::string(100000, ']'),
              "events.json: line 1, column 513: JSON nested"},
             {R"([{"frame": 1,)", "events.json: line 1, column 14: invalid JSON: "}}) {
        // Starts with one event so that an untouched output can be told from a cleared one. In the
        // first row a valid pause precedes the bad entry, and appending it before the failure
        // would make the size 2.
        std::vector<ClientEvent> events = {ClientEvent{}};
        std::string error;
        EXPECT_FALSE(ParseClientEvents(c.text, "events.json", events, error)) << c.text;
        // Looks for a part of the message, so rows may leave out the file name or the entry
        // number. Entries count from 0: the bad type in the second object is reported as entry 1.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
        EXPECT_EQ(events.size(), 1u) << "a failed parse leaves the output alone: " << c.text;
    }
}

TEST(ClientEventsTest, LoadsAFileAndNamesAMissingOne) {
    TempFolder temp;
    temp.Write("events.json",
               R"([{"frame": 5, "type": "confirm"}, {"frame": 9, "type": "quit", "code": 3}])");
    std::vector<ClientEvent> events;
    std::string error;
    // ASSERT stops the test here and at the size check, because the lines below index into the
    // list and would read past its end after a failed load.
    ASSERT_TRUE(LoadClientEvents((temp.path() / "events.json").string(), events, error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::Confirm);
    EXPECT_EQ(events[0].frame, 5);
    EXPECT_EQ(events[1].code, 3);

    const std::string missing = (temp.path() / "missing.json").string();
    EXPECT_FALSE(LoadClientEvents(missing, events, error));
    // Compared as a whole, so the message must hold the path exactly as the caller passed it.
    EXPECT_EQ(error, "cannot read the events file " + missing);
}

}  // namespace
}  // namespace tessary::client
