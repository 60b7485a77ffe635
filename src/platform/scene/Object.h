#pragma once
// Object: the base of everything a scene holds (SceneObject and Component), and the slot table that
// makes checked handles possible.
//
// Every live Object occupies one slot of a process-wide table (the main thread's; the scene is not
// thread-safe). Its ObjectId is the slot index plus the slot's generation. Destroying an object
// bumps the generation, so every Handle that named it now resolves to null; the slot is reused later
// with the new generation. Slot 0 is never used: ObjectId{} is the null id.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class World;
template <class T>
class ClassBuilder;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool IsNull() const { return index == 0; }
    std::uint64_t Packed() const { return (std::uint64_t{generation} << 32) | index; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

class Object {
public:
    static constexpr std::string_view StaticTypeName() { return "Object"; }

    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the process run, never reused (positive, increasing).
    int GetInstanceID() const { return instanceId_; }
    ObjectId objectId() const { return id_; }
    // True once the object was destroyed; its memory may outlive that for the rest of the engine call
    // that destroyed it, so a raw pointer held inside that call can still be tested.
    bool IsDestroyed() const { return destroyed_; }
    // Inside DestroyImmediate (its OnDisable/OnDestroy are running) or already destroyed.
    bool IsBeingDestroyed() const { return destroying_ || destroyed_; }
    // Destroy() was called and the object waits for the end of the frame; it is fully usable until then.
    bool IsPendingDestroy() const { return destroyPending_ && !destroyed_; }
    // A Component (else a SceneObject): lets hot paths such as script handle pushes skip a dynamic_cast.
    bool IsComponent() const { return isComponent_; }

    virtual const std::string& name() const = 0;
    virtual void SetName(std::string name) = 0;
    // The concrete type's name ("SceneObject", "Transform", a component class name). Must point to
    // static storage: the slot table keeps it to name the type of a destroyed object in errors.
    virtual std::string_view TypeName() const = 0;

    // The reflection block (SceneReflection.h registers it): the root of the engine-object handle
    // family, so every scene object and component crosses into scripts as a checked handle.
    static void Reflect(ClassBuilder<Object>& c);

protected:
    Object();

private:
    friend class World;
    friend class SceneObject;
    friend class Component;
    // Frees the slot (handles go null) and marks the object destroyed. Idempotent.
    void ReleaseSlot();

    ObjectId id_;
    int instanceId_ = 0;
    bool destroyed_ = false;
    bool destroying_ = false;
    bool destroyPending_ = false;
    bool isComponent_ = false;
};

// The slot table behind ObjectId and Handle. Resolve is the hot path of every handle access.
class ObjectTable {
public:
    static Object* Resolve(ObjectId id) {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    // Type name of the object that last died in this id's slot, if that object was the one `id`
    // named; empty when unknown (the slot died again since, or the id never was valid).
    static std::string_view DeadTypeName(ObjectId id);
    // Number of live objects in the process (for leak checks in tests).
    static std::size_t LiveCount() { return live_; }

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
        std::string_view lastTypeName;
    };
    static ObjectId Register(Object* object);
    static void Release(ObjectId id, std::string_view typeName);

    static inline std::vector<Slot> slots_;
    static inline std::uint32_t freeHead_ = 0;
    static inline std::size_t live_ = 0;
};

}  // namespace tessary
