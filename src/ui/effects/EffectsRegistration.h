#pragma once

namespace tessary {

// The reward-fly and floating effects (components and records). Safe to call more than once.
void RegisterEffectsTypes();

}  // namespace tessary
