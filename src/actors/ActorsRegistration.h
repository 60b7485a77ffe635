#pragma once

namespace tessary {

// The scene cameras and move agents, for scripts and scene files. Safe to call more than once.
void RegisterActorsTypes();

}  // namespace tessary
