#pragma once
// CloneMap: during Instantiate, maps every object of the original tree to its copy.
//
// Component::CopyFrom receives it (the reflection field copier re-points every cloned handle and
// object pointer through it; a class's own CopyFrom uses it for references reflection cannot see): a
// handle (or pointer) to an object inside the copied tree maps to the corresponding copy; anything
// outside the tree maps to itself.
#include <cstdint>
#include <unordered_map>

#include "platform/scene/Handle.h"

namespace tessary {

class CloneMap {
public:
    void Add(const Object& original, Object& copy) { map_[original.objectId().Packed()] = &copy; }
    std::size_t size() const { return map_.size(); }
    bool Contains(const Object& original) const { return map_.count(original.objectId().Packed()) != 0; }

    // The copy of the object `id` names, or null when it is not part of the copied tree.
    Object* Find(ObjectId id) const {
        auto it = map_.find(id.Packed());
        return it == map_.end() ? nullptr : it->second;
    }

    template <class T>
    Handle<T> Map(const Handle<T>& handle) const {
        if (Object* copy = Find(handle.id())) return Handle<T>::FromId(copy->objectId());
        return handle;
    }
    template <class T>
    T* Map(T* object) const {
        if (object == nullptr) return nullptr;
        if (Object* copy = Find(object->objectId())) return static_cast<T*>(copy);
        return object;
    }

private:
    std::unordered_map<std::uint64_t, Object*> map_;
};

}  // namespace tessary
