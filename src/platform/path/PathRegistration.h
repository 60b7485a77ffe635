#pragma once
// Registers WaypointPath and WaypointMover. Safe to call more than once.
namespace tessary {

void RegisterPathTypes();

}  // namespace tessary
