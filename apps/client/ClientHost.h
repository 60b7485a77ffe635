#pragma once
// ClientHost: one headless run of the game - settings, application folders, the platform SDK's
// desktop stand-in, the analytics receivers, the boot scene and the frame loop.
//
//   load settings ─► folders, ApplicationConst, SDK stand-in, analytics ─► load boot scene (Main
//   wakes up) ─► frame loop: [events due, confirm presses] ─► RunFrame ─► update window on the
//   terminal ─► analytics ─► stop? ─► save preferences
//
// The loop ends after the frame in which a stop was asked: --frames, --seconds (unscaled game
// time), a "quit" event, native.Application.Quit(code), or SIGINT/SIGTERM.
#include "ClientOptions.h"

namespace tessary::client {

// Runs the client; returns the process exit code (0 on a normal end, the code given to Quit, 2 for
// bad input, 128 + signal number after SIGINT/SIGTERM).
int RunClient(const ClientOptions& options);

// --emit-lua-api: the LuaLS annotations of everything under `native`. Returns the exit code.
int EmitLuaApiFile(const std::string& path);

}  // namespace tessary::client
