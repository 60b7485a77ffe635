// tessary-client: the headless game client (docs/client.md).
#include <CLI/CLI.hpp>
#include <iostream>

#include "ClientHost.h"

int main(int argc, char** argv) {
    tessary::client::ClientOptions o;
    CLI::App app{"Tessary headless game client"};
    app.set_version_flag("--version", std::string("tessary-client ") + TESSARY_VERSION);
    app.add_option("--scene", o.scene, "boot scene file (default: the sample boot scene)");
    app.add_option("--settings", o.settings, "settings file (default: settings.json beside the scene)");
    app.add_option("--data-dir", o.dataDir, "writable data folder (default: $XDG_DATA_HOME/<product>)");
    app.add_option("--builtin-dir", o.builtinDir,
                   "built-in content folder (default: <readonly-dir>/StreamingAssets)");
    app.add_option("--readonly-dir", o.readonlyDir, "read-only data folder (default: the scene's folder)");
    app.add_option("--frames", o.frames, "stop after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", o.seconds, "stop after S seconds of game time")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--fixed-dt", o.fixedDt, "run as fast as possible with a fixed step of S seconds")
        ->check(CLI::PositiveNumber);
    app.add_option("--events", o.events, "JSON list of timed application events to inject")
        ->check(CLI::ExistingFile);
    app.add_option("--lua-dir", o.luaDir, "run the scripts from loose files under DIR")
        ->check(CLI::ExistingDirectory);
    app.add_option("--log-level", o.logLevel, "error, warning or info")
        ->check(CLI::IsMember({"error", "warning", "info"}));
    app.add_option("--log-file", o.logFile, "also write the log to FILE");
    app.add_option("--emit-lua-api", o.emitLuaApi,
                   "write the LuaLS annotations of the native API to FILE and exit");
    auto* snapshotAt = app.add_option("--snapshot-at", o.snapshotAt,
                                      "write the UI layout snapshot at frame N (after its canvas update)")
                           ->check(CLI::PositiveNumber);
    auto* snapshot = app.add_option("--snapshot", o.snapshot, "layout snapshot file for --snapshot-at");
    app.add_flag("--auto-confirm", o.autoConfirm,
                 "confirm the update window's oldest message box every frame (one press per frame)");
    app.add_option("--play-mode", o.playMode,
                   "content update play mode: 1 offline, 2 online (default: the boot scene's choice)")
        ->check(CLI::Range(0, 3));
    app.add_option("--set", o.sets,
                   "override a setting, /json/pointer=value (value as JSON, else as text); repeatable");
    snapshotAt->needs(snapshot);
    snapshot->needs(snapshotAt);
    CLI11_PARSE(app, argc, argv);

    if (!o.emitLuaApi.empty()) return tessary::client::EmitLuaApiFile(o.emitLuaApi);
    return tessary::client::RunClient(o);
}
