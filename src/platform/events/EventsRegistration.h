#pragma once
// Registers the event-system components with the reflection registry (creatable by name,
// scriptable): EventSystem, the input modules and the raycaster base. Registers the render
// classes first (raycasters answer with cameras). Safe to call more than once.
namespace tessary {

void RegisterEventsClasses();

}  // namespace tessary
