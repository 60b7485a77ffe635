// tessary-client run as a process: command line, events file, loose scripts, log and exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "platform/app/TempFolder.h"

namespace tessary::test {
namespace {

// Runs the built client, and once the pack tool, as child processes and judges them from outside
// by exit code, output text and written files. The packed sample content is made once for the
// suite, while each test has its own temporary folder for data and output. Several runs inside one
// test share that folder: output.txt is overwritten by the next run, so Output speaks of the
// latest one, but the data directory carries over. Most runs use a fixed step of 0.02 s, which
// lets tests name exact frames.
const std::string kSource = TESSARY_SOURCE_DIR;

// The client with `args`, its output to `outputFile`.
pid_t SpawnClient(const std::vector<std::string>& args, const std::filesystem::path& outputFile) {
    return Spawn(kClient, args, outputFile);
}

class ClientEndToEndTest : public ::testing::Test {
protected:
    // The sample content packed once as the built-in content (version 1) the runs start from.
    static void SetUpTestSuite() {
        // A pointer rather than a plain static object, so the folder is created and removed with
        // the suite instead of with the whole program.
        content_ = new TempFolder();
        const std::filesystem::path log = content_->path() / "pack.txt";
        const int rc = Wait(
            Spawn(kPack,
                  {"--config", kSource + "/sample/pack.json", "--out", (content_->path() / "repo").string(),
                   "--version", "1", "--builtin", (content_->path() / "builtin").string()},
                  log));
        // On failure the pack tool's own output becomes the message, as it is written to a file
        // and would otherwise not be seen.
        ASSERT_EQ(rc, 0) << ReadFile(log);
    }
    static void TearDownTestSuite() {
        delete content_;
        content_ = nullptr;
    }

    // Blocks until the client ends. If the client cannot start, Spawn gives -1 and Wait passes on
    // -1, which matches none of the exit codes expected here.
    int Run(const std::vector<std::string>& args) {
        return Wait(SpawnClient(args, temp.path() / "output.txt"));
    }
    // Reads the file anew on each call, so it can also follow a client that is still running.
    std::string Output() const { return ReadFile(temp.path() / "output.txt"); }
    // `builtin`: another built-in content folder than the packed sample.
    std::vector<std::string> Common(const std::string& builtin = {}) const {
        // The order matters: one test replaces the --lua-dir value by its index, 3. Further
        // options are appended at the end, so entries added here should go after the existing
        // ones.
        return {"--data-dir",
                (temp.path() / "data").string(),
                "--lua-dir",
                kSource + "/sample/content/Assets/LuaAssets",
                "--builtin-dir",
                builtin.empty() ? (content_->path() / "builtin").string() : builtin,
                "--fixed-dt",
                "0.02",
                "--exit-on-script-error"};
    }
    static TempFolder* content_;
    TempFolder temp;
};

TempFolder* ClientEndToEndTest::content_ = nullptr;

// Position of `line` in `text` after `from`, or npos.
std::size_t After(const std::string& text, const std::string& line, std::size_t from) {
    // Passes npos through, so a failed step in a chain of searches stays failed. The result is the
    // start of the match, not its end, so the next fragment may be found on the same log line, as
    // with "track: enter {" and its inner_version.
    return from == std::string::npos ? std::string::npos : text.find(line, from);
}

TEST_F(ClientEndToEndTest, BootsTheSampleSceneAndForwardsInjectedEvents) {
    // Frames 1 and 2 fall before the update has finished, and frames 120 to 123 after the scripts
    // have started. The key and pointer events only have to be accepted; no log line is expected
    // for them.
    temp.Write("events.json",
               R"([{"frame": 1, "type": "pause"}, {"frame": 2, "type": "resume"},
                   {"frame": 120, "type": "pause"}, {"frame": 121, "type": "resume"},
                   {"frame": 122, "type": "blur"}, {"frame": 123, "type": "focus"},
                   {"frame": 124, "type": "key", "key": "space"},
                   {"frame": 125, "type": "pointerDown", "x": 10, "y": 20},
                   {"frame": 126, "type": "pointerUp", "x": 10, "y": 20}])");
    std::vector<std::string> args = Common();
    // The list ends with an option that takes a value, and the next push_back supplies it. The
    // same pattern is used throughout this file.
    for (const char* a : {"--frames", "150", "--events"}) args.emplace_back(a);
    args.push_back((temp.path() / "events.json").string());
    args.emplace_back("--log-file");
    args.push_back((temp.path() / "client.log").string());
    ASSERT_EQ(Run(args), 0) << Output();

    const std::string log = ReadFile(temp.path() / "client.log");
    // Moves forward with each line found, so the list checks the order as well as the presence.
    std::size_t at = 0;
    for (const char* line :
         {"[info] isUseSDK:True", "[info] jscfg:is_debug found", "[info] InitSDK!!!",
          "[info] OnInitSDKSucced", "[info] Main: TimeManager, LauguageManager and NetWorkManager attached",
          "[info] Main: update window shown", "[info] Main: require('App/Main')", "[info] Main: Main.Start()",
          "[info] Main.Start(): the game scripts are running", "[info] track: enter {",
          "\"inner_version\":\"1\"}", "[info] Main.OnApplicationPause(1)",
          "[info] Main.OnApplicationPause(0)", "[info] Main.OnApplicationFocus(0)",
          "[info] Main.OnApplicationFocus(1)",
          "[info] tessary-client: ended after 150 frames (exit code 0)"}) {
        at = After(log, line, at);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    }
    EXPECT_EQ(log.find("Main.OnApplicationPause(1) after 0"), std::string::npos)
        << "the early pause (frame 1) came before the update and must not reach the scripts";
    EXPECT_EQ(log.find("\"appVer\""), std::string::npos) << "the game configuration is never logged";
}

TEST_F(ClientEndToEndTest, QuitEventEndsTheRunWithItsCode) {
    // The quit belongs to frame 30 and takes effect before that frame is counted, so the run
    // reports 29 frames.
    temp.Write("events.json", R"([{"frame": 30, "type": "quit", "code": 7}])");
    std::vector<std::string> args = Common();
    args.emplace_back("--events");
    args.push_back((temp.path() / "events.json").string());
    EXPECT_EQ(Run(args), 7) << Output();
    EXPECT_NE(Output().find("ended after 29 frames (exit code 7)"), std::string::npos) << Output();
}

TEST_F(ClientEndToEndTest, SecondsOfGameTimeEndTheRun) {
    std::vector<std::string> args = Common();
    args.emplace_back("--seconds");
    // One second at the fixed step of 0.02 s is 50 frames.
    args.emplace_back("1");
    EXPECT_EQ(Run(args), 0) << Output();
    EXPECT_NE(Output().find("ended after 50 frames"), std::string::npos) << Output();
}

TEST_F(ClientEndToEndTest, BadInputGivesAClearErrorAndExitCodeTwo) {
    // The type is not a known event, so the file is refused as a whole and the message names the
    // entry by its index, counted from 0.
    temp.Write("events.json", R"([{"frame": 3, "type": "jump"}])");
    std::vector<std::string> args = Common();
    args.emplace_back("--events");
    args.push_back((temp.path() / "events.json").string());
    EXPECT_EQ(Run(args), 2);
    EXPECT_NE(Output().find("entry 0: unknown type \"jump\""), std::string::npos) << Output();

    // Valid JSON with an unknown component type, so the error has to come from building the scene
    // and not from parsing the file.
    temp.Write("broken.scene.json", R"({"roots": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
    args = Common();
    for (const char* a : {"--frames", "2", "--scene"}) args.emplace_back(a);
    args.push_back((temp.path() / "broken.scene.json").string());
    args.emplace_back("--settings");
    args.push_back(kSource + "/sample/scenes/settings.json");
    EXPECT_EQ(Run(args), 2);
    EXPECT_NE(Output().find("NoSuchThing"), std::string::npos) << Output();

    // The first value has no leading slash and is not a JSON pointer. The second has one, but "~9"
    // is not a valid escape, as JSON pointers know only "~0" and "~1".
    for (const char* set : {"productName=x", "/a/~9=1"}) {
        args = Common();
        for (const char* a : {"--frames", "2", "--set", set}) args.emplace_back(a);
        EXPECT_EQ(Run(args), 2) << set;
        EXPECT_NE(Output().find(std::string("--set ")), std::string::npos) << Output();
    }
}

TEST_F(ClientEndToEndTest, SigtermEndsTheRunAfterTheCurrentFrame) {
    // No frame limit, duration or fixed step is given here, so the client runs in real time until
    // the signal arrives.
    std::vector<std::string> args = {"--data-dir",    (temp.path() / "data").string(),
                                     "--lua-dir",     kSource + "/sample/content/Assets/LuaAssets",
                                     "--builtin-dir", (content_->path() / "builtin").string()};
    const pid_t pid = SpawnClient(args, temp.path() / "output.txt");
    // Must stop the test here: with -1, the kill below would address every process the user may
    // signal.
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits for the scripts to start, so that the signal hits a running game and not the start-up.
    // After the deadline the signal is sent anyway, so a stuck boot does not keep this loop going.
    while (Output().find("Main.Start()") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGTERM);
    // 128 + 15 = 143. Wait gives the same number whether the client returns 143 itself or is
    // killed by the signal, so the message checked below is what shows an orderly end.
    EXPECT_EQ(Wait(pid), 128 + SIGTERM) << Output();
    EXPECT_NE(Output().find("tessary-client: stopped by signal 15"), std::string::npos) << Output();
}

std::size_t Count(const std::string& text, const std::string& fragment) {
    std::size_t count = 0;
    // Continues one character after the last match, so overlapping matches count separately.
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// Without built-in content the package cannot initialise, so the update window asks for a retry, which
// fails again: a message to confirm every time.
TEST_F(ClientEndToEndTest, UpdateWindowOnTheConsoleAndConfirmations) {
    const std::string noContent = (temp.path() / "empty").string();
    std::filesystem::create_directories(noContent);
    // In frame 2 no message box is open yet, so that event only causes a warning. The one in frame
    // 40 finds the box of the first failure.
    temp.Write("events.json", R"([{"frame": 2, "type": "confirm"}, {"frame": 40, "type": "confirm"}])");
    std::vector<std::string> args = Common(noContent);
    for (const char* a : {"--frames", "60"}) args.emplace_back(a);
    args.emplace_back("--events");
    args.push_back((temp.path() / "events.json").string());
    ASSERT_EQ(Run(args), 0) << Output();
    std::string output = Output();
    // The two texts cannot be mistaken for each other when counted: this one needs the "[message]
    // " prefix and a line end straight after the text, while the confirmation has a quotation mark
    // there.
    const std::string message = "[message] 补丁包初始化失败 !\n";
    const std::string confirmed = "[info] tessary-client: confirmed the message \"补丁包初始化失败 !\"\n";
    EXPECT_NE(
        output.find("[warning] tessary-client: the confirm event of frame 2 found no message box to confirm"),
        std::string::npos)
        << output;
    // Standard output is a file here: plain progress lines, no terminal control.
    EXPECT_NE(output.find("[....................]   0%  "), std::string::npos) << output;
    EXPECT_EQ(output.find('\r'), std::string::npos) << output;
    EXPECT_EQ(output.find("\x1b["), std::string::npos) << output;
    // The three searches build on each other: first showing, then its confirmation, then a second
    // showing after it. Searching for the message alone would not prove that the retry came after
    // the press.
    const std::size_t first = output.find(message);
    ASSERT_NE(first, std::string::npos) << output;
    const std::size_t press = output.find(confirmed, first);
    ASSERT_NE(press, std::string::npos) << output;
    EXPECT_NE(output.find(message, press), std::string::npos) << "the retry's failure is shown again\n"
                                                              << output;
    // Two confirm events were sent, but the one in frame 2 must not be counted as a press.
    EXPECT_EQ(Count(output, confirmed), 1u) << output;

    // Every showing is confirmed in the next frame, so at most the last one is left open.
    args = Common(noContent);
    for (const char* a : {"--frames", "30", "--auto-confirm"}) args.emplace_back(a);
    ASSERT_EQ(Run(args), 0) << Output();
    output = Output();
    const std::size_t shown = Count(output, message);
    const std::size_t presses = Count(output, confirmed);
    // A single press could come from the first failure alone; two show that the box of a retry is
    // confirmed as well.
    EXPECT_GE(presses, 2u) << output;
    // For example, 3 shown and 2 pressed is accepted when the run stops right after the third box
    // opened. A larger gap means that a box was left unconfirmed.
    EXPECT_TRUE(shown == presses || shown == presses + 1) << shown << " shown, " << presses << " pressed\n"
                                                          << output;
}

// The worked example of docs/scripting.md, as written there: a button made by the script, clicked by
// the events file, ends the run with its code. Without packed content the scripts run over the
// sample's source tree, and the terminal line shows every status of the update window.
TEST_F(ClientEndToEndTest, TheDocumentedButtonExampleEndsTheRunWithItsCode) {
    const std::string example = kSource + "/docs/examples/button";
    EXPECT_EQ(
        Run({"--data-dir", (temp.path() / "data").string(), "--lua-dir", example, "--events",
             example + "/events.json", "--fixed-dt", "0.02", "--seconds", "20", "--exit-on-script-error"}),
        5)
        << Output();
    const std::string output = Output();
    std::size_t at = 0;
    for (const char* line :
         {"the scripts run over the content source tree", "正在初始化游戏...", "初始化资源包！",
          "正在进入游戏...", "QuitButton ready", "QuitButton pressed", "Application.Quit(5)"}) {
        at = After(output, line, at);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << output;
    }
    // The run also has to get this far without a logged error, which the exit code alone would not
    // show.
    EXPECT_EQ(output.find("[error]"), std::string::npos) << output;
}

// What ends a run early: the game entered (--until-entered), a script error (--exit-on-script-error),
// a Quit code a process cannot return.
TEST_F(ClientEndToEndTest, EnteringTheGameOrAScriptErrorEndsTheRun) {
    std::vector<std::string> args = Common();
    // The 60 s are a safety limit. At 0.02 s per frame they would give 3000 frames, and the
    // absence of that count below shows that entering the game ended the run first.
    for (const char* a : {"--until-entered", "--seconds", "60"}) args.emplace_back(a);
    ASSERT_EQ(Run(args), 0) << Output();
    EXPECT_NE(Output().find("tessary-client: the game was entered (--until-entered)"), std::string::npos)
        << Output();
    EXPECT_EQ(Output().find("ended after 3000 frames"), std::string::npos) << Output();

    struct Case {
        const char* start;  // the body of Main.Start()
        const char* error;  // what the log says
    };
    // A plain Lua error, a Quit code that does not fit, and a class that is not registered. An
    // exit status keeps only 8 bits, so 300 would otherwise reach the caller as 44.
    for (const Case& c : {Case{"error('broken start')", "broken start"},
                          Case{"native.Application.Quit(300)", "exit code 300 is outside 0..255"},
                          Case{"native.NoSuchClass.Go()", "NoSuchClass"}}) {
        std::filesystem::create_directories(temp.path() / "bad/App");
        // Replaced on each pass. The first case gives a Main.Start whose whole body is
        // error('broken start'), with the rest of the module valid, so the failure happens in the
        // call and not while loading.
        temp.Write("bad/App/Main.lua",
                   std::string("Main = {}\nfunction Main.Start() ") + c.start + " end\nreturn Main\n");
        args = Common();
        args[3] = (temp.path() / "bad").string();  // the --lua-dir value
        for (const char* a : {"--seconds", "60"}) args.emplace_back(a);
        // Script errors have their own code, 3, which keeps them apart from the 2 used for bad
        // input.
        EXPECT_EQ(Run(args), 3) << Output();
        EXPECT_NE(Output().find(c.error), std::string::npos) << Output();
        EXPECT_NE(Output().find("a script error ends the run (--exit-on-script-error)"), std::string::npos);
    }
}

// Every bad option value is one line and exit code 2, never the parser's own code.
TEST_F(ClientEndToEndTest, BadOptionValuesExitWithTwoAndOneLine) {
    const std::string data = (temp.path() / "data").string();
    // The first element is the option's name, and the single output line must contain it. The list
    // covers numbers with trailing text, values out of range such as port 70000 (the highest is
    // 65535), values of the wrong type, missing files, and --snapshot without its frame.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--frames", "0"},
             {"--frames", "12x"},
             {"--seconds", "nan"},
             {"--seconds", "-1"},
             {"--fixed-dt", "1e10"},
             {"--fixed-dt", "inf"},
             {"--play-mode", "9"},
             {"--log-level", "loud"},
             {"--snapshot", "x.json"},
             {"--no-such-option"},
             {"--scene", "/no/such.scene.json"},
             {"--set", "/gameServer/port=abc"},
             {"--set", "/gameServer/port=70000"},
             {"--font", "/no/such/font.ttf"},
         }) {
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(Run(args), 2) << bad[0];
        const std::string output = Output();
        // Counts line ends, so an additional usage text or a second message would fail as well.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_NE(output.find(bad[0]), std::string::npos) << output;
    }
    // An unknown setting is applied with a warning that names it; a snapshot frame never reached warns.
    std::vector<std::string> args = Common();
    // Neither problem is fatal: the misspelt "/gameServr" matches no setting, and frame 50 lies
    // beyond the 3 frames that are run. The exit code therefore stays 0, and only the warnings
    // tell the user.
    for (const char* a : {"--frames", "3", "--set", "/gameServr/port=1", "--snapshot-at", "50", "--snapshot"})
        args.emplace_back(a);
    args.push_back((temp.path() / "never.json").string());
    EXPECT_EQ(Run(args), 0) << Output();
    EXPECT_NE(Output().find("[warning] tessary-client: --set /gameServr/port: no such setting"),
              std::string::npos)
        << Output();
    EXPECT_NE(Output().find("[warning] tessary-client: the run ended before frame 50"), std::string::npos)
        << Output();
}

TEST_F(ClientEndToEndTest, VersionAndLuaApiAnnotations) {
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_NE(Output().find("tessary-client "), std::string::npos) << Output();
    const std::filesystem::path api = temp.path() / "native.lua";
    // Writes the annotations to the given file, so the text is read from there and not from the
    // output.
    EXPECT_EQ(Run({"--emit-lua-api", api.string()}), 0) << Output();
    const std::string text = ReadFile(api);
    // The entries with "---@class" require a declaration of that class; the bare names only have
    // to occur somewhere in the text.
    for (const char* fragment :
         {"---@class native.Main", "ApplicationConst", "LauguageManager", "EventTrackProxy", "SDKProxy",
          "NetWorkManager", "TimeManager", "timeevent", "---@class native.Camera",
          "---@class native.RectTransform", "---@class native.EventSystem", "---@class native.Font"}) {
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment;
    }
}

TEST_F(ClientEndToEndTest, LayoutSnapshotAtAFrame) {
    const std::filesystem::path snapshot = temp.path() / "layout.json";
    std::vector<std::string> args = Common();
    // With a 0.02 s step the update window appears in frame 11 (after the boot's 0.2 s wait) and is
    // taken down once the content update has finished.
    for (const char* a : {"--frames", "14", "--snapshot-at", "11", "--snapshot"}) args.emplace_back(a);
    args.push_back(snapshot.string());
    ASSERT_EQ(Run(args), 0) << Output();
    EXPECT_NE(Output().find("wrote the layout snapshot of frame 11"), std::string::npos) << Output();
    // With exceptions turned off, a parse error gives a discarded value, so the assertion below
    // can print the file's content.
    const nlohmann::json tree = nlohmann::json::parse(ReadFile(snapshot), nullptr, false);
    ASSERT_FALSE(tree.is_discarded()) << ReadFile(snapshot);
    // The key is checked first because the tree is const, and reading a missing key of a const
    // JSON object with [] is undefined.
    ASSERT_TRUE(tree.contains("canvases") && tree["canvases"].is_array()) << tree.dump();
    // The sample's UI root is an overlay canvas scaled to its 1920x1080 reference; the update window
    // instantiated under it stretches over the whole canvas.
    ASSERT_EQ(tree["canvases"].size(), 1u) << tree.dump();
    const nlohmann::json& root = tree["canvases"][0];
    EXPECT_EQ(root["name"], "UIRoot");
    // JSON numbers are compared by value, so it does not matter whether the snapshot writes 1920
    // or 1920.0.
    EXPECT_EQ(root["rect"], nlohmann::json::parse(R"({"x":0,"y":0,"width":1920,"height":1080})"));
    // Exactly one child: the update window is open in this frame and nothing else lies under the
    // root.
    ASSERT_EQ(root["children"].size(), 1u) << root.dump();
    const nlohmann::json& window = root["children"][0];
    EXPECT_EQ(window["name"], "PatchWindow(Clone)");
    EXPECT_EQ(window["rect"], root["rect"]);
    EXPECT_NE(window.dump().find("\"text\":\"Tessary\""), std::string::npos) << window.dump();

    // Both options or neither.
    std::vector<std::string> half = Common();
    for (const char* a : {"--frames", "2", "--snapshot-at", "1"}) half.emplace_back(a);
    EXPECT_NE(Run(half), 0);
}

// --font: the texts are laid out and drawn with a TrueType font, so the picture of the update window
// changes (its glyphs instead of filled glyph boxes); a file that is not a font ends the run at once.
TEST_F(ClientEndToEndTest, AFontFileDrawsTheTextsWithItsGlyphs) {
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(dejaVu)) << dejaVu << " is missing (./run setup installs it)";
    // Takes a picture of frame 11, when the update window is visible, and returns the client's
    // exit code. The additional options come last, so both pictures are made with otherwise equal
    // arguments.
    const auto picture = [&](const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> args = Common();
        for (const char* a : {"--frames", "14", "--screenshot-at", "11", "--screenshot"})
            args.emplace_back(a);
        args.push_back((temp.path() / name).string());
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    };
    ASSERT_EQ(picture("test-font.png", {}), 0) << Output();
    ASSERT_EQ(picture("dejavu.png", {"--font", dejaVu}), 0) << Output();
    EXPECT_NE(Output().find("[info] tessary-client: texts use the font DejaVuSans"), std::string::npos)
        << Output();
    // The comparison returns 1 for pictures that differ and 0 for equal ones. Here a difference is
    // wanted, because it proves that the font reached the drawing.
    EXPECT_EQ(Run({"--compare-pictures", (temp.path() / "test-font.png").string(),
                   (temp.path() / "dejavu.png").string()}),
              1)
        << Output();

    temp.Write("not-a-font.ttf", "plain text, no font tables");
    EXPECT_EQ(picture("never.png", {"--font", (temp.path() / "not-a-font.ttf").string()}), 2);
    EXPECT_NE(Output().find("is not a TrueType or OpenType font"), std::string::npos) << Output();
    EXPECT_NE(Output().find("--font"), std::string::npos) << Output();
    // Shows that the run was refused before it drew anything, not after frame 11.
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "never.png"));
}

// A run driven by hand (console lines on standard input, the list screen's drags) is recorded; the
// recording alone replays it to the same frame, layout snapshot and UI picture.
TEST_F(ClientEndToEndTest, ARecordedRunReplaysToTheSameLayoutAndPicture) {
    const std::filesystem::path typed = temp.path() / "typed.txt";
    // The stream is a temporary and closes at the end of this statement, so the text is fully
    // written before the client opens the file as its standard input.
    std::ofstream(typed) << "move 40 40\nkey space\nbogus line\nclick 170 460\n";
    const std::filesystem::path recorded = temp.path() / "recorded.json";
    // Names the log, snapshot and picture after the run, so the results of both runs remain side
    // by side for the comparison. The shared options put the two runs on the same fixed step.
    const auto run = [&](std::vector<std::string> args, const std::string& name,
                         const std::filesystem::path& input) {
        for (const std::string& a : Common()) args.push_back(a);
        for (const char* a : {"--play-mode", "1", "--snapshot-at", "400", "--screenshot-at", "400"})
            args.emplace_back(a);
        for (const std::string& a : {std::string("--snapshot"), (temp.path() / (name + ".json")).string(),
                                     std::string("--screenshot"), (temp.path() / (name + ".png")).string()})
            args.push_back(a);
        // Calls Spawn directly because SpawnClient has no parameter for an input file. With an
        // empty path the client simply inherits the test's standard input.
        return Wait(Spawn(kClient, args, temp.path() / (name + ".txt"), input));
    };
    // Frame 410 lies ten frames after the snapshot and the picture, so both are written before the
    // run ends.
    ASSERT_EQ(run({"--events", kSource + "/sample/list-drags.json", "--frames", "410", "--console",
                   "--record", recorded.string()},
                  "by-hand", typed),
              0)
        << ReadFile(temp.path() / "by-hand.txt");
    const std::string handLog = ReadFile(temp.path() / "by-hand.txt");
    EXPECT_NE(handLog.find("console: \"bogus line\": unknown command"), std::string::npos) << handLog;
    EXPECT_NE(handLog.find("recorded the run's events to"), std::string::npos) << handLog;
    const std::string recording = ReadFile(recorded);
    // The run's random seed comes first: the reward screen's comment colours are drawn at random.
    EXPECT_EQ(recording.find("[\n  {\"frame\":1,\"type\":\"seed\",\"value\":"), 0u) << recording;
    // The typed "move 40 40" comes back as an event of frame 1, with its coordinates written as
    // decimals.
    EXPECT_NE(recording.find(R"({"frame":1,"type":"pointerMove","x":40.0,"y":40.0})"), std::string::npos)
        << recording;
    // The frame limit is recorded as a quit in the following frame. A quit takes effect before its
    // frame is counted, so frame 411 makes the replay end after 410 frames, just like the first
    // run.
    EXPECT_NE(recording.find(R"({"frame":411,"type":"quit","code":0})"), std::string::npos) << recording;

    // The replay: no console, no frame limit (the recording ends the run).
    ASSERT_EQ(run({"--events", recorded.string()}, "replay", {}), 0) << ReadFile(temp.path() / "replay.txt");
    EXPECT_NE(ReadFile(temp.path() / "replay.txt").find("ended after 410 frames"), std::string::npos);
    const std::string first = ReadFile(temp.path() / "by-hand.json"),
                      second = ReadFile(temp.path() / "replay.json");
    // ReadFile gives an empty text for a missing file, so without this check two missing snapshots
    // would count as equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("ListScreen"), std::string::npos) << "the snapshot shows the list screen";
    // Exit code 0 means equal pictures, so the drawing is compared as well as the layout.
    EXPECT_EQ(Run({"--compare-pictures", (temp.path() / "by-hand.png").string(),
                   (temp.path() / "replay.png").string()}),
              0)
        << Output();
    // 1920 x 1080 = 2073600, so the comparison covered the full picture and not a cut-out or an
    // empty image.
    EXPECT_NE(Output().find("0 of 2073600 pixels differ"), std::string::npos) << Output();
}

}  // namespace
}  // namespace tessary::test
