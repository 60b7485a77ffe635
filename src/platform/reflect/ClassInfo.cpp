/*
 * Answers questions about a registered class by walking its base chain, from the class towards its
 * root. Casts run the per-class thunks step by step, handle lookups stop at the nearest class
 * carrying traits, and name lookups stop at the first match. CollectProperties instead works from
 * the root down, so base properties come first.
 */
#include "platform/reflect/ClassInfo.h"

#include <utility>

namespace tessary {

ClassInfo::ClassInfo(std::string name, std::uint32_t id) : name_(std::move(name)), id_(id) {}

void* ClassInfo::CastTo(void* object, const ClassInfo& target) const {
    const ClassInfo* c = this;
    while (c && c != &target) {
        // The thunk takes a pointer to c's own type, so it must run before c moves on.
        if (object) object = c->toBase_(object);
        c = c->base();
    }
    return c ? object : nullptr;
}

void* ClassInfo::CastFrom(void* object, const ClassInfo& from) const {
    if (this == &from || !object) return object;
    const ClassInfo* b = base();
    if (!b) return nullptr;
    // Recursion reaches `from` first and the thunks run on the way back: for D over B over A, B's
    // runs, then D's. They are static_casts, so the object must really be an instance of this
    // class.
    void* atBase = b->CastFrom(object, from);
    return atBase ? fromBase_(atBase) : nullptr;
}

const ObjectHandleTraits* ClassInfo::handleTraits() const {
    const ClassInfo* root = handleRoot();
    return root ? root->handleTraits_.get() : nullptr;
}

const ClassInfo* ClassInfo::handleRoot() const {
    // Only a found root is cached; racing threads would store the same pointer.
    if (const ClassInfo* known = handleRoot_.load(std::memory_order_relaxed)) return known;
    for (const ClassInfo* c = this; c; c = c->base()) {
        if (c->handleTraits_) {
            handleRoot_.store(c, std::memory_order_relaxed);
            return c;
        }
    }
    return nullptr;
}

namespace {

// A derived method group hides the base's group of that name, overloads included.
template <class V>
auto FindIn(const ClassInfo* start, std::string_view name, V member)
    -> decltype((start->*member)().front().get()) {
    for (const ClassInfo* c = start; c; c = c->base()) {
        for (const auto& m : (c->*member)()) {
            if (m->name == name) return m.get();
        }
    }
    return nullptr;
}

}  // namespace

const PropertyInfo* ClassInfo::FindProperty(std::string_view name) const {
    return FindIn(this, name, &ClassInfo::properties);
}
const MethodGroup* ClassInfo::FindMethod(std::string_view name) const {
    return FindIn(this, name, &ClassInfo::methods);
}
const PropertyInfo* ClassInfo::FindStaticProperty(std::string_view name) const {
    return FindIn(this, name, &ClassInfo::staticProperties);
}
const MethodGroup* ClassInfo::FindStaticMethod(std::string_view name) const {
    return FindIn(this, name, &ClassInfo::staticMethods);
}

std::vector<const PropertyInfo*> ClassInfo::CollectProperties(std::uint32_t usageMask) const {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->base()) chain.push_back(c);
    std::vector<const PropertyInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& p : (*it)->properties_) {
            bool replaced = false;
            for (auto& existing : out) {
                if (existing->name == p->name) {
                    existing = p.get();
                    replaced = true;
                    break;
                }
            }
            if (!replaced) out.push_back(p.get());
        }
    }
    // Filtering comes last so that a redeclaration can withdraw a usage: base usage 7 redeclared
    // as 1 gives 1 & 2 = 0 for kUsageSave, and the base's entry does not reappear.
    std::erase_if(out, [usageMask](const PropertyInfo* p) { return (p->usage & usageMask) == 0; });
    return out;
}

}  // namespace tessary
