/*
 * Resolves a component's registered class from its type name, finds a method or property there by
 * name, and runs it through the type-erased function stored with its registration. The three
 * erased operations share one path: Self gives the object as its most derived registered class,
 * the member's types are compared, and the pointer is cast to the class that owns the member
 * before the call. If a step fails, an error is logged and false is returned with the output
 * storage unwritten, so a caller must not read or destroy a value there.
 */
#include "scriptutil/ReflectedCall.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/ClassRegistry.h"

namespace tessary::reflected {

namespace {

// The component as a pointer to its most derived registered class.
void* Self(Component& component, const ClassInfo*& cls) {
    cls = ClassRegistry::Instance().FindClass(component.TypeName());
    // Both classes must be registered: the component's own to search in, and Component as the
    // known starting type of the cast. Callers treat the null as a missing member.
    const ClassInfo* base = ClassSlot<Component>::info;
    if (!cls || !base) return nullptr;
    return cls->CastFrom(static_cast<void*>(&component), *base);
}

// Exact type, or an int given for an int-sized enumeration (scripts pass enum members as numbers).
bool Accepts(const TypeDesc* param, const TypeDesc* given) {
    if (param == given) return true;
    // The allowance is by size and goes one way: an int passes for an int-sized enum, but not for
    // a one-byte enum, and an enum type given for an int parameter is refused.
    return param && given == &TypeOf<int>() && param->kind == TypeKind::Enum && param->size == sizeof(int);
}

void Missing(const Component& component, std::string_view what, std::string_view name) {
    Log::Error(std::string(component.TypeName()) + " has no " + std::string(what) + " " + std::string(name));
}

}  // namespace

bool InvokeErased(Component& component, std::string_view name, const TypeDesc* const* params, int count,
                  void* const* args, const TypeDesc* result, void* out) {
    const ClassInfo* cls = nullptr;
    void* self = Self(component, cls);
    const MethodGroup* group = self ? cls->FindMethod(name) : nullptr;
    if (group && !group->raw) {
        for (const MethodInfo& m : group->overloads) {
            if (m.Arity() != count || !m.invoke) continue;
            bool same = true;
            for (int i = 0; i < count && same; ++i) same = Accepts(m.params[i], params[i]);
            // A requested result must match exactly, without the enum allowance, because the
            // caller reserved storage for that type. With none requested only a void method fits,
            // so no value is written through a null out.
            const bool voidResult = !m.result || m.result->kind == TypeKind::Void;
            if (!same || (result ? m.result != result : false)) continue;
            if (!result && !voidResult) continue;
            m.invoke(m.fn, cls->CastTo(self, *group->owner), args, out);
            return true;
        }
    }
    Missing(component, "method", name);
    return false;
}

bool GetErased(Component& component, std::string_view name, const TypeDesc& type, void* out) {
    const ClassInfo* cls = nullptr;
    void* self = Self(component, cls);
    const PropertyInfo* p = self ? cls->FindProperty(name) : nullptr;
    if (!p || !Accepts(p->type, &type) || !p->get) {
        Missing(component, "property", name);
        return false;
    }
    p->get(p->member, cls->CastTo(self, *p->owner), out);
    return true;
}

bool SetErased(Component& component, std::string_view name, const TypeDesc& type, void* value) {
    const ClassInfo* cls = nullptr;
    void* self = Self(component, cls);
    const PropertyInfo* p = self ? cls->FindProperty(name) : nullptr;
    if (!p || !Accepts(p->type, &type) || !p->set) {
        Missing(component, "settable property", name);
        return false;
    }
    p->set(p->member, cls->CastTo(self, *p->owner), value);
    return true;
}

Component* Find(const SceneObject* go, std::string_view typeName) {
    return go ? go->GetComponent(typeName) : nullptr;
}

}  // namespace tessary::reflected
