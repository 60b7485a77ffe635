#pragma once
// Engine-style static access to the clock of the current world (World::Current() installs its
// TimeState). With no current state every reading is 0 (timeScale 1, fixedDeltaTime 0.02) and
// setters are ignored, so code that runs outside a world never crashes.
#include "platform/time/TimeState.h"

namespace tessary {

class Time {
public:
    static double deltaTime();
    static double time();
    static double unscaledDeltaTime();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static double timeScale();
    static void SetTimeScale(double scale);
    static double fixedDeltaTime();
    static void SetFixedDeltaTime(double seconds);
    static double fixedTime();
    static double maximumDeltaTime();
    static void SetMaximumDeltaTime(double seconds);
    static long long frameCount();
    static bool inFixedTimeStep();
};

}  // namespace tessary
