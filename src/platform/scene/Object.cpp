/*
 * Keeps the process-wide slot table behind checked handles and exposes the object base to
 * reflection. The constructor takes a slot and an instance id; ReleaseSlot, or failing that the
 * destructor, gives the slot back. Release bumps the slot's generation and records the type name,
 * so older ids stop resolving while DeadTypeName can still name what they pointed to.
 */
#include "platform/scene/Object.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

int gNextInstanceId = 1;

}  // namespace

Object::Object() : id_(ObjectTable::Register(this)), instanceId_(gNextInstanceId++) {}

// The derived part is already gone here, so the pure virtual TypeName() can't be called and the
// slot records just "Object". An object that went through ReleaseSlot earlier keeps its concrete
// name and is not released twice.
Object::~Object() {
    if (!destroyed_) ObjectTable::Release(id_, StaticTypeName());
}

void Object::ReleaseSlot() {
    if (destroyed_) return;
    destroyed_ = true;
    ObjectTable::Release(id_, TypeName());
}

ObjectId ObjectTable::Register(Object* object) {
    if (slots_.empty()) slots_.emplace_back();  // slot 0 stays unused: the null id
    std::uint32_t index = freeHead_;
    if (index != 0) {
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object = object;
    slot.nextFree = 0;
    ++live_;
    return {index, slot.generation};
}

void ObjectTable::Release(ObjectId id, std::string_view typeName) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& slot = slots_[id.index];
    // An id with an outdated generation is ignored; otherwise a late release would free the slot's
    // next occupant.
    if (slot.generation != id.generation || slot.object == nullptr) return;
    slot.object = nullptr;
    slot.lastTypeName = typeName;
    // Generation 0 is skipped on wrap-around; DeadTypeName has to skip it in the same way.
    if (++slot.generation == 0) slot.generation = 1;
    slot.nextFree = freeHead_;
    freeHead_ = id.index;
    --live_;
}

std::string_view ObjectTable::DeadTypeName(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return {};
    const Slot& slot = slots_[id.index];
    // For an id of generation 4, a slot at 5 has seen one death since, so the recorded name is
    // this object's; at 6 another object has died there and the name is unknown.
    std::uint32_t next = id.generation + 1;
    if (next == 0) next = 1;
    return slot.generation == next ? slot.lastTypeName : std::string_view{};
}

// ---- reflection

void Object::Reflect(ClassBuilder<Object>& c) {
    ObjectHandleTraits traits;
    traits.resolve = [](ObjectHandle handle) -> void* { return ObjectTable::Resolve(ToObjectId(handle)); };
    traits.handleOf = [](const void* object) {
        // The cast goes straight from void* to Object, so the pointer must have been an Object*
        // when it became void*, which is what resolve hands out.
        return ToObjectHandle(static_cast<const Object*>(object)->objectId());
    };
    traits.dynamicClass = [](const void* object) {
        return ReflectedClassOf(*static_cast<const Object*>(object));
    };
    traits.deadTypeName = [](ObjectHandle handle) { return ObjectTable::DeadTypeName(ToObjectId(handle)); };
    c.Handles(traits).Doc("The base of scene objects and components: reached through checked handles.");
    c.Property("name", &Object::name, &Object::SetName);
    c.Method("GetInstanceID", &Object::GetInstanceID).Doc("unique for the run, never reused");
    c.StaticMethod(
         "Destroy", +[](Object* object) { Destroy(object); })
        .Args({"object"})
        .Doc("destroys at the end of the frame");
    c.StaticMethod(
         "Destroy", +[](Object* object, double delaySeconds) { Destroy(object, delaySeconds); })
        .Args({"object", "delaySeconds"});
    c.StaticMethod(
         "DestroyImmediate", +[](Object* object) { DestroyImmediate(object); })
        .Args({"object"});
    c.StaticMethod(
         "DontDestroyOnLoad", +[](Object* object) { DontDestroyOnLoad(object); })
        .Args({"object"});
    c.StaticMethod(
         "Instantiate", +[](const SceneObject& original) { return Instantiate(original); })
        .Args({"original"});
    c.StaticMethod(
         "Instantiate",
         +[](const SceneObject& original, Transform* parent) { return Instantiate(original, parent); })
        .Args({"original", "parent"});
    c.StaticMethod(
         "Instantiate",
         +[](const SceneObject& original, Transform* parent, bool worldPositionStays) {
             return Instantiate(original, parent, worldPositionStays);
         })
        .Args({"original", "parent", "worldPositionStays"});
}

}  // namespace tessary
