#pragma once
// The command line of tessary-client (docs/client.md).
#include <string>
#include <vector>

namespace tessary::client {

struct ClientOptions {
    std::string scene;        // boot scene file
    std::string settings;     // settings file; default: "settings.json" beside the scene
    std::string dataDir;      // writable data folder
    std::string builtinDir;   // built-in content folder
    std::string readonlyDir;  // read-only data folder
    long long frames = -1;    // stop after this many frames (-1: no limit)
    double seconds = -1.0;    // stop after this much game time (-1: no limit)
    double fixedDt = 0.0;     // > 0: fixed step, as fast as possible
    std::string events;       // --events FILE
    std::string record;       // --record FILE: the run's input and application events, in the --events format
    bool console = false;     // --console: events typed on standard input
    std::string luaDir;       // --lua-dir DIR
    std::string trace;        // --trace FILE: trace-event JSON of the run
    bool watch = false;       // --watch: reload changed .lua files of --lua-dir between frames
    std::string logLevel = "info";
    std::string logFile;
    std::string emitLuaApi;          // --emit-lua-api FILE
    long long snapshotAt = -1;       // --snapshot-at N: frame whose laid-out UI is written (-1: none)
    std::string snapshot;            // --snapshot FILE
    bool autoConfirm = false;        // --auto-confirm: press the update window's confirm buttons
    int playMode = -1;               // --play-mode N: the content update's play mode (-1: the scene's choice)
    std::vector<std::string> sets;   // --set /pointer=value: settings overrides, in order
    bool exitOnScriptError = false;  // --exit-on-script-error: a script error ends the run (exit code 3)
    bool untilEntered = false;       // --until-entered: end once the game scripts have started
    bool verifyCache = false;        // --verify-cache: check the content cache byte for byte and exit
    bool untilDownloaded = false;    // --until-downloaded: ... and no content download of theirs runs
    std::string network = "wifi";    // --network wifi|mobile|none: the reachability the device reports
    std::string sdkScript;           // --sdk-script FILE: scripted answers of the desktop SDK stand-in
    std::string screen;              // --screen WxH: the screen size in pixels
    std::string safeArea;            // --safe-area x,y,w,h: the screen's safe area in pixels
    long long screenshotAt = -1;     // --screenshot-at N: frame whose canvases are drawn (-1: none)
    std::string screenshot;          // --screenshot FILE.png
    std::vector<std::string> fonts;  // --font FILE...: the TrueType fonts of every text
    std::vector<std::string> comparePictures;  // --compare-pictures A.png B.png
    int pictureTolerance = 0;                  // --picture-tolerance: channel difference still equal
};

}  // namespace tessary::client
