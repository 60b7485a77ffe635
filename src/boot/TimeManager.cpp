/*
 * Calls the static timeevent each frame if one is set; destroying a component empties that shared
 * slot, so later frames call nothing.
 */
#include "boot/TimeManager.h"

namespace tessary {

void TimeManager::Update() {
    if (timeevent) timeevent.Call();
}

void TimeManager::OnDestroy() {
    timeevent.Release();
    timeevent = LuaFunction();
}

void TimeManager::Reflect(ClassBuilder<TimeManager>& c) {
    c.Doc("Calls the scripts' per-frame function.");
    c.StaticField("timeevent", &TimeManager::timeevent).Doc("called once per frame with no arguments");
}

}  // namespace tessary
