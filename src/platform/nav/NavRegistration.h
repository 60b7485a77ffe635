#pragma once
// Registers the navigation classes (NavMeshSurface, NavMeshSource, NavMeshAgent, NavMeshPath,
// NavMeshHit, NavMesh). Safe to call more than once.
namespace tessary {

void RegisterNavTypes();

}  // namespace tessary
