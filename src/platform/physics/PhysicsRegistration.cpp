/*
 * Describes the physics types to the class registry and defines the members of RaycastHit and
 * RaycastHitBuffer that this needs. RegisterPhysicsTypes is the way in: it registers the scene and
 * render classes, then the hit types and Physics, then the colliders. Small adapters turn casts
 * with output parameters into functions that return their result, with an empty hit standing for a
 * miss.
 */
#include "platform/physics/PhysicsRegistration.h"

#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/RaycastHitBuffer.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/render/RenderRegistration.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/Transform.h"

namespace tessary {

Transform* RaycastHit::transform() const {
    // The lookup can give null, as for an empty hit, and the transform is then null too.
    Collider* c = collider.TryGet();
    return c ? c->transform() : nullptr;
}

void RaycastHit::Reflect(ClassBuilder<RaycastHit>& c) {
    c.ValueType().Doc("What a ray cast hit; an empty hit has zero fields and collider nil.");
    c.Field("point", &RaycastHit::point);
    c.Field("normal", &RaycastHit::normal);
    c.Field("distance", &RaycastHit::distance);
    c.Field("triangleIndex", &RaycastHit::triangleIndex).Doc("the mesh triangle hit, else -1");
    c.Property("collider", &RaycastHit::colliderPtr);
    c.Property("transform", &RaycastHit::transform);
}

RaycastHitBuffer::RaycastHitBuffer(int capacity) {
    // Checked before the cast to size_t, where a negative capacity would turn into a huge one. 1
    // and 1024 pass; 0 and 1025 throw.
    if (capacity < 1 || capacity > 1024)
        throw std::invalid_argument(Format("RaycastHitBuffer: capacity {0} is outside 1..1024", capacity));
    hits_.resize(static_cast<std::size_t>(capacity));
}

RaycastHit RaycastHitBuffer::Get(int index) const {
    // The limit is the count, not the capacity, because slots beyond the count may still hold hits
    // of an earlier cast. With a count of 3, index 2 gives the third hit and index 3 an empty one.
    return index >= 0 && index < count_ ? hits_[static_cast<std::size_t>(index)] : RaycastHit{};
}

namespace {

RaycastHit CastNearest(const Ray& ray, float maxDistance, int layerMask) {
    RaycastHit hit;
    // The result can be dropped because Raycast empties the hit on a miss; callers test the
    // collider instead.
    Physics::Raycast(ray, hit, maxDistance, layerMask);
    return hit;
}

void ReflectBuffer(ClassBuilder<RaycastHitBuffer>& c) {
    c.Doc("Fixed hit slots for Physics.RaycastNonAlloc.");
    c.Constructor<int>().Args({"capacity"});
    c.Property("capacity", &RaycastHitBuffer::capacity);
    c.Property("count", &RaycastHitBuffer::count).Doc("hits of the latest cast");
    c.Method("Get", &RaycastHitBuffer::Get).Args({"index"}).Doc("0-based; an empty hit outside the count");
}

void ReflectPhysics(ClassBuilder<Physics>& c) {
    c.Doc("Ray casts against the current world's colliders, and the layer collision matrix. A layer mask of "
          "-1 means the default layers (all but \"Ignore Raycast\").");
    // The mask constants get a getter and no setter. The unary plus turns a lambda without
    // captures into a plain function pointer.
    c.StaticProperty(
        "DefaultRaycastLayers", +[] { return Physics::DefaultRaycastLayers; });
    c.StaticProperty(
        "IgnoreRaycastLayer", +[] { return Physics::IgnoreRaycastLayer; });
    // Reads and writes the static switch itself, so a change made from a script also holds for
    // casts made in C++.
    c.StaticProperty(
        "queriesHitTriggers", +[] { return Physics::queriesHitTriggers; },
        +[](bool v) { Physics::queriesHitTriggers = v; });
    c.StaticProperty(
        "queriesHitBackfaces", +[] { return Physics::queriesHitBackfaces; },
        +[](bool v) { Physics::queriesHitBackfaces = v; });
    // Default arguments are not part of a C++ function pointer, so each shorter form is registered
    // as its own overload that fills in the missing values.
    c.StaticMethod(
         "Raycast", +[](const Ray& ray) { return CastNearest(ray, Physics::kInfinity, Physics::DefaultRaycastLayers); })
        .Args({"ray"});
    c.StaticMethod(
         "Raycast",
         +[](const Ray& ray, float maxDistance) { return CastNearest(ray, maxDistance, Physics::DefaultRaycastLayers); })
        .Args({"ray", "maxDistance"});
    c.StaticMethod("Raycast", &CastNearest)
        .Args({"ray", "maxDistance", "layerMask"})
        .Doc("the nearest hit, or an empty hit (collider nil)");
    c.StaticMethod(
         "RaycastAll", +[](const Ray& ray, float maxDistance,
                           int layerMask) { return Physics::RaycastAll(ray, maxDistance, layerMask); })
        .Args({"ray", "maxDistance", "layerMask"})
        .Doc("every hit, nearest first");
    c.StaticMethod(
         "RaycastNonAlloc",
         +[](const Ray& ray, RaycastHitBuffer& buffer, float maxDistance, int layerMask) {
             const int n = Physics::RaycastNonAlloc(ray, buffer.slots(), maxDistance, layerMask);
             // The count has to follow each cast, since Get relies on it. If a cast with 5 hits is
             // followed by one with 2, indices 2 to 4 now read as empty.
             buffer.SetCount(n);
             return n;
         })
        .Args({"ray", "buffer", "maxDistance", "layerMask"})
        .Doc("the nearest hits that fit into the buffer, nearest first; returns their count");
    c.StaticMethod("IgnoreLayerCollision", &Physics::IgnoreLayerCollision).Args({"layer1", "layer2", "ignore"});
    // Supplies the default ignore = true, which the pointer registered above cannot carry.
    c.StaticMethod(
         "IgnoreLayerCollision", +[](int a, int b) { Physics::IgnoreLayerCollision(a, b, true); })
        .Args({"layer1", "layer2"});
    c.StaticMethod("GetIgnoreLayerCollision", &Physics::GetIgnoreLayerCollision).Args({"layer1", "layer2"});
}

}  // namespace

void RegisterPhysicsTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call returns at once, as later calls do.
    registered = true;
    // Colliders derive from Behaviour and MeshCollider takes its mesh from a MeshFilter, so the
    // scene and render classes go first.
    RegisterSceneClasses();
    RegisterRenderClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<RaycastHit>("RaycastHit");
    // The buffer and Physics are described by free functions in this file and pass them in, while
    // RaycastHit has its own Reflect.
    r.Register<RaycastHitBuffer>("RaycastHitBuffer", &ReflectBuffer);
    r.Register<Physics>("Physics", &ReflectPhysics);
    // The base class is registered ahead of the kinds that derive from it.
    RegisterComponent<Collider>();
    RegisterComponent<SphereCollider>();
    RegisterComponent<BoxCollider>();
    RegisterComponent<CapsuleCollider>();
    RegisterComponent<MeshCollider>();
}

}  // namespace tessary
