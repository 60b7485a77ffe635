/*
 * Forwards static time readings and setters to the current TimeState. Readings fall back to an
 * idle state when none is current, while setters then do nothing. The current state is looked up
 * on every call, so a switch of world takes effect at once.
 */
#include "platform/time/Time.h"

namespace tessary {
namespace {

// Readings when no world is current: a state that never starts a frame.
const TimeState& Read() {
    if (const TimeState* state = TimeState::Current()) return *state;
    // The ManualClock is never advanced, which holds realtimeSinceStartup at 0; a null clock would
    // select the system clock and let it run.
    static const TimeState idle(std::make_shared<ManualClock>());
    return idle;
}

}  // namespace

double Time::deltaTime() { return Read().deltaTime(); }
double Time::time() { return Read().time(); }
double Time::unscaledDeltaTime() { return Read().unscaledDeltaTime(); }
double Time::unscaledTime() { return Read().unscaledTime(); }
double Time::realtimeSinceStartup() { return Read().realtimeSinceStartup(); }
double Time::timeScale() { return Read().timeScale(); }
double Time::fixedDeltaTime() { return Read().fixedDeltaTime(); }
double Time::fixedTime() { return Read().fixedTime(); }
double Time::maximumDeltaTime() { return Read().maximumDeltaTime(); }
long long Time::frameCount() { return Read().frameCount(); }
bool Time::inFixedTimeStep() { return Read().inFixedTimeStep(); }

void Time::SetTimeScale(double scale) {
    if (TimeState* state = TimeState::Current()) state->SetTimeScale(scale);
}

void Time::SetFixedDeltaTime(double seconds) {
    if (TimeState* state = TimeState::Current()) state->SetFixedDeltaTime(seconds);
}

void Time::SetMaximumDeltaTime(double seconds) {
    if (TimeState* state = TimeState::Current()) state->SetMaximumDeltaTime(seconds);
}

}  // namespace tessary
