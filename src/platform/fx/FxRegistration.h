#pragma once
// Registers ParticleSystem and VideoPlayer (and their records). Safe to call more than once.
namespace tessary {

void RegisterFxTypes();

}  // namespace tessary
