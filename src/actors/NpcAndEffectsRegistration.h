#pragma once

namespace tessary {

// The NPC, run-track, animation relay, scene effect, compass and line components. Called by
// RegisterActorsTypes; safe to call more than once.
void RegisterNpcAndEffectsTypes();

}  // namespace tessary
