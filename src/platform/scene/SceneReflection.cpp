/*
 * Connects the scene's component classes to reflection, so that they can be looked up by name and
 * their marked fields copied by Instantiate. Registration passes each component class through
 * AttachReflection, which stores its description on the ComponentType, collects its cloned
 * properties into a shared table indexed by ClassInfo id, and installs the copier when there are
 * some. At clone time CopyReflectedFields finds the class description again, views both components
 * as that class and copies the planned properties, mapping handles through the CloneMap. Base
 * classes must be attached before derived ones.
 */
#include "platform/scene/SceneReflection.h"

#include <vector>

#include "platform/log/Log.h"
#include "platform/reflect/FieldAccess.h"
#include "platform/reflect/MathReflection.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary {
namespace {

// Climbs from the given type towards the root and stops at the first class with a description. A
// component class that was never registered is therefore handled as its nearest registered base,
// and its own fields are unknown here.
const ComponentType* ReflectedType(const ComponentType& type) {
    for (const ComponentType* t = &type; t; t = t->base()) {
        if (t->reflection()) return t;
    }
    return nullptr;
}

// What Instantiate copies of each reflected component class (by ClassInfo id), collected once when
// the class is attached: a class's members are complete by then, its bases' too.
std::vector<std::vector<const PropertyInfo*>>& ClonePlans() {
    static std::vector<std::vector<const PropertyInfo*>> plans;
    return plans;
}

// CloneMap seen through reflection's remapping interface.
class CloneRemap final : public ObjectRemap {
public:
    explicit CloneRemap(const CloneMap& map) : map_(map) {}
    // A handle to an object inside the copied tree becomes a handle to that object's copy; one
    // that the map does not know, such as a reference to an object outside the tree, is returned
    // unchanged.
    ObjectHandle Map(ObjectHandle handle) const override {
        if (Object* copy = map_.Find(ToObjectId(handle))) return ToObjectHandle(copy->objectId());
        return handle;
    }

private:
    const CloneMap& map_;
};

// Instantiate's field copy for reflected component classes (ComponentType::FieldCopier).
void CopyReflectedFields(Component& target, const Component& source, const CloneMap& map) {
    const ComponentType* type = ReflectedType(target.Type());
    if (!type) return;
    const auto& cls = *static_cast<const ClassInfo*>(type->reflection());
    void* dst = ReflectedInstance(cls, target);
    void* src = ReflectedInstance(cls, const_cast<Component&>(source));
    if (!dst || !src) {
        Log::ErrorF("Instantiate: '{0}' is not reflected down to Object; its fields were not copied",
                    cls.name());
        return;
    }
    const auto& plans = ClonePlans();
    // An id past the end of the table belongs to a class that was never attached, so there is no
    // plan to follow.
    if (cls.id() >= plans.size()) return;
    const CloneRemap remap(map);
    CopyProperties(cls, plans[cls.id()], dst, src, &remap);
}

}  // namespace

void RegisterSceneClasses() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call returns at once.
    registered = true;
    RegisterMathTypes();
    ClassRegistry& registry = ClassRegistry::Instance();
    registry.Enum<Space>("Space").Value("World", Space::World).Value("Self", Space::Self);
    registry.Register<Object>("Object");
    registry.Register<SceneObject>("SceneObject");
    ComponentTypeRegistry& types = ComponentTypeRegistry::Instance();
    auto attach = [&](ComponentType& type, ClassInfo* info) {
        types.Register(type);
        if (info) detail::AttachReflection(type, *info);
    };
    // Base before derived: each class's clone plan includes inherited members, which must already
    // be described.
    attach(Component::StaticType(), registry.Register<Component>("Component"));
    attach(Behaviour::StaticType(), registry.Register<Behaviour>("Behaviour"));
    attach(Transform::StaticType(), registry.Register<Transform>("Transform"));
}

const ClassInfo* ReflectedClassOf(const Object& object) {
    if (object.IsComponent()) {
        const ComponentType* type = ReflectedType(static_cast<const Component&>(object).Type());
        return type ? static_cast<const ClassInfo*>(type->reflection()) : nullptr;
    }
    return ClassRegistry::Of<SceneObject>();
}

void* ReflectedInstance(const ClassInfo& cls, Object& object) {
    const ClassInfo* root = ClassRegistry::Of<Object>();
    const ClassInfo* actual = ReflectedClassOf(object);
    if (!root || !actual || !actual->IsA(cls)) return nullptr;
    // CastFrom receives a bare void pointer, so the address must be that of the Object part,
    // matching the root class passed with it.
    return cls.CastFrom(static_cast<void*>(&object), *root);
}

namespace detail {

void AttachReflection(ComponentType& type, const ClassInfo& info) {
    if (type.base() && !info.base()) {
        Log::ErrorF("RegisterComponent: register the base class '{0}' before '{1}'", type.base()->name(),
                    info.name());
    }
    type.SetReflection(&info);
    auto& plans = ClonePlans();
    // Ids index the table directly: attaching id 7 to a table of 5 grows it to 8, and the slots
    // between stay empty until their classes are attached.
    if (plans.size() <= info.id()) plans.resize(info.id() + 1);
    plans[info.id()] = ClonedProperties(info);
    // Types without cloned fields keep no copier, so copying them costs nothing.
    type.SetFieldCopier(plans[info.id()].empty() ? nullptr : &CopyReflectedFields);
}

}  // namespace detail
}  // namespace tessary
