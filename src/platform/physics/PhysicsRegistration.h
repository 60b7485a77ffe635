#pragma once
// Registers the physics classes (colliders, RaycastHit, Physics, RaycastHitBuffer) with the
// reflection and component registries. Safe to call more than once.
namespace tessary {

void RegisterPhysicsTypes();

}  // namespace tessary
