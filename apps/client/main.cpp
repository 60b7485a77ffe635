// tessary-client: the headless game client (docs/client.md).
#include <CLI/CLI.hpp>
#include <iostream>

#include "ClientHost.h"
#include "OptionChecks.h"
#include "PictureCommands.h"

// Declares the options, parses the command line into ClientOptions and picks one of three jobs:
// write the Lua API file, compare two pictures, or run the client. The options are bound to fields
// of o, so a field whose option is not given keeps its default. The checks attached to options run
// during parsing, so a bad value ends the program before any job starts.
int main(int argc, char** argv) {
    using namespace tessary::client;
    ClientOptions o;
    CLI::App app{"Tessary headless game client"};
    app.set_version_flag("--version", std::string("tessary-client ") + TESSARY_VERSION);
    app.add_option("--scene", o.scene, "boot scene file (default: the sample boot scene)");
    app.add_option("--settings", o.settings, "settings file (default: settings.json beside the scene)");
    app.add_option("--data-dir", o.dataDir, "writable data folder (default: $XDG_DATA_HOME/<product>)");
    app.add_option("--builtin-dir", o.builtinDir,
                   "built-in content folder (default: <readonly-dir>/StreamingAssets)");
    app.add_option("--readonly-dir", o.readonlyDir, "read-only data folder (default: the scene's folder)");
    // The frame options --frames, --snapshot-at and --screenshot-at share the range 1 to
    // kMaxFrames, so frame 0 is refused in each of them.
    app.add_option("--frames", o.frames, "stop after N frames")->check(WholeNumber(1, kMaxFrames));
    app.add_option("--seconds", o.seconds, "stop after S seconds of game time")
        ->check(Seconds(0.0, kMaxSeconds, true));
    app.add_option("--fixed-dt", o.fixedDt, "run as fast as possible with a fixed step of S seconds")
        ->check(Seconds(0.0, kMaxFixedStep, false));
    // ExistingFile makes a missing file a command-line error instead of a failure later in the
    // run. The options that name output files have no such check, since those files may not exist
    // yet.
    app.add_option("--events", o.events, "JSON list of timed application events to inject")
        ->check(CLI::ExistingFile);
    app.add_option("--record", o.record,
                   "write the run's input and application events to FILE in the --events format (to replay "
                   "with --events FILE --fixed-dt)");
    app.add_flag("--console", o.console,
                 "read events typed on standard input (down/up/move/click X Y, key NAME, pause, resume, "
                 "focus, blur, confirm, quit); with --fixed-dt the frames keep to real time");
    // The pointer is kept so that --watch can name this option as its requirement.
    auto* luaDir = app.add_option("--lua-dir", o.luaDir, "run the scripts from loose files under DIR")
                       ->check(CLI::ExistingDirectory);
    // Without --lua-dir there are no loose files to reload, so --watch alone is refused.
    app.add_flag("--watch", o.watch, "reload a changed .lua file of --lua-dir between frames")->needs(luaDir);
    app.add_option("--trace", o.trace,
                   "write frame phases, script calls, asset loads, downloads and task steps to FILE "
                   "(trace-event JSON)");
    // The accepted names are listed both in the help text and in the check; a new level needs both
    // changed.
    app.add_option("--log-level", o.logLevel, "error, warning or info")
        ->check(OneOf({"error", "warning", "info"}));
    app.add_option("--log-file", o.logFile, "also write the log to FILE");
    app.add_option("--emit-lua-api", o.emitLuaApi,
                   "write the LuaLS annotations of the native API to FILE and exit");
    auto* snapshotAt = app.add_option("--snapshot-at", o.snapshotAt,
                                      "write the UI layout snapshot at frame N (after its canvas update)")
                           ->check(WholeNumber(1, kMaxFrames));
    auto* snapshot = app.add_option("--snapshot", o.snapshot, "layout snapshot file for --snapshot-at");
    app.add_flag("--auto-confirm", o.autoConfirm,
                 "confirm the update window's oldest message box every frame (one press per frame)");
    app.add_option("--play-mode", o.playMode,
                   "content update play mode: 0 source tree, 1 offline, 2 online (default: the boot scene's)")
        ->check(WholeNumber(0, 3));
    // Only collected here. The form of an override and the kind of its value are checked by
    // ApplySettingOverrides, not by the parser.
    app.add_option("--set", o.sets,
                   "override a setting, /json/pointer=value (value as JSON, else as text); repeatable");
    app.add_flag("--exit-on-script-error", o.exitOnScriptError,
                 "end the run with exit code 3 at the first script error");
    app.add_flag("--until-entered", o.untilEntered, "end the run once the game scripts have started");
    app.add_flag("--verify-cache", o.verifyCache,
                 "check every cached bundle against its manifest, remove damaged ones, and exit");
    app.add_flag("--until-downloaded", o.untilDownloaded,
                 "end the run once the game scripts have started and no content download of theirs runs");
    app.add_option("--network", o.network, "the network the device reports: wifi, mobile or none")
        ->check(OneOf({"wifi", "mobile", "none"}));
    app.add_option("--sdk-script", o.sdkScript,
                   "JSON file of scripted platform SDK answers per call name (docs/settings.md)")
        ->check(CLI::ExistingFile);
    app.add_option("--screen", o.screen, "the screen size in pixels, WxH (default 1920x1080)")->check(ScreenSize());
    app.add_option("--safe-area", o.safeArea,
                   "the screen's safe area in pixels, x,y,w,h from the bottom-left (default: the whole screen)")
        ->check(PixelRect());
    // Each option requires the other, because a frame without a file or a file without a frame
    // would write nothing. The links are made here because both options must exist first.
    snapshotAt->needs(snapshot);
    snapshot->needs(snapshotAt);
    auto* screenshotAt = app.add_option("--screenshot-at", o.screenshotAt,
                                        "draw the UI of frame N into the --screenshot picture")
                             ->check(WholeNumber(1, kMaxFrames));
    auto* screenshot = app.add_option("--screenshot", o.screenshot, "PNG file for --screenshot-at");
    // The same mutual requirement as for the snapshot pair.
    screenshotAt->needs(screenshot);
    screenshot->needs(screenshotAt);
    // take_all keeps every given file in command-line order. The order matters to
    // TextFontScope::Install, which uses the first path as the main font and the later ones as
    // fallbacks.
    app.add_option(
           "--font", o.fonts,
           "draw every text with the TrueType/OpenType font FILE (its -Bold, -Oblique... files beside "
           "it as styles) instead of the built-in test font of fixed metrics; a further --font draws "
           "the characters the ones before lack")
        ->check(CLI::ExistingFile)
        ->take_all();
    // Exactly two paths are required, which is what allows both elements to be read below once the
    // list is not empty.
    app.add_option(
           "--compare-pictures", o.comparePictures,
           "compare two PNG pictures pixel by pixel, print what differs and exit (0 same, 1 different)")
        ->expected(2)
        ->check(CLI::ExistingFile);
    // The limit is inclusive: with a tolerance of 3, channel values 100 and 103 count as equal,
    // and 100 and 104 do not.
    app.add_option("--picture-tolerance", o.pictureTolerance,
                   "with --compare-pictures: the channel difference (0..255) still counted as equal")
        ->check(WholeNumber(0, 255));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with their own output and code 0.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "tessary-client: " << e.what() << " (see --help)\n";
        // Every real parse error ends with this one code instead of CLI11's own code for each kind
        // of error, so a calling script has a single value to test.
        return kExitBadInput;
    }

    // The two jobs that need no running client are handled first, and each returns its own exit
    // code. If both are requested, only the Lua API file is written. An empty path counts as an
    // option that was not given.
    if (!o.emitLuaApi.empty()) return EmitLuaApiFile(o.emitLuaApi);
    if (!o.comparePictures.empty())
        return ComparePictureFiles(o.comparePictures[0], o.comparePictures[1], o.pictureTolerance);
    return RunClient(o);
}
