/*
 * Makes the navigation types known to the reflection registry, once. RegisterNavTypes registers
 * the physics types first, then the path status enum, the plain classes and the components;
 * ReflectNavMesh describes the static queries that scripts can call.
 */
#include "platform/nav/NavRegistration.h"

#include <memory>

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {
namespace {

void ReflectNavMesh(ClassBuilder<NavMesh>& c) {
    c.Doc("Path and surface queries over the current world's navigation surfaces.");
    c.StaticProperty(
        "AllAreas", +[] { return NavMesh::AllAreas; });
    c.StaticMethod("CalculatePath", &NavMesh::CalculatePath)
        .Args({"source", "target", "areaMask", "path"})
        .Doc("true for a complete or partial path; the path gets the corners and the status");
    // The wrapper turns the out parameter into a returned NavMeshHit, so a caller must test
    // hit.hit to learn whether a point was found.
    c.StaticMethod(
         "SamplePosition",
         +[](const Vector3& source, float maxDistance, int areaMask) {
             NavMeshHit hit;
             NavMesh::SamplePosition(source, hit, maxDistance, areaMask);
             return hit;
         })
        .Args({"source", "maxDistance", "areaMask"})
        .Doc("the nearest surface point within maxDistance (hit.hit false when none)");
}

}  // namespace

void RegisterNavTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call during registration returns at once instead of
    // registering everything twice.
    registered = true;
    RegisterPhysicsTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<NavMeshPathStatus>("NavMeshPathStatus")
        .Value("PathComplete", NavMeshPathStatus::PathComplete)
        .Value("PathPartial", NavMeshPathStatus::PathPartial)
        .Value("PathInvalid", NavMeshPathStatus::PathInvalid);
    r.Register<NavMeshPath>("NavMeshPath");
    r.Register<NavMeshHit>("NavMeshHit");
    r.Register<NavMesh>("NavMesh", &ReflectNavMesh);
    RegisterComponent<NavMeshSource>();
    RegisterComponent<NavMeshSurface>();
    RegisterComponent<NavMeshAgent>();
}

}  // namespace tessary
