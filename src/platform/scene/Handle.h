#pragma once
// Handle<T>: a checked reference to a scene Object (a SceneObject or a Component type).
//
// A handle stores the object's slot index and generation (8 bytes, trivially copyable). Anything kept
// beyond one engine call - component fields, task locals, script userdata - holds a handle, never a
// raw pointer. Once the object is destroyed the handle tests null (IsNull, `!handle`); Get(), `->`
// and `*` then throw DestroyedObjectError "attempt to use a destroyed <TypeName>", naming the
// destroyed object's own type when known (else T's). Using a handle that never named anything throws
// NullObjectError "attempt to use a null <T>".
//
// Destroy() is deferred: a handle stays valid until the end of the frame in which Destroy was called.
//
// Reflection sees Handle<T> fields as engine-object handles of class T (the HandleAdapter below), so
// scripts, scene files and Instantiate treat them as checked references.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/reflect/TypeDesc.h"
#include "platform/scene/Object.h"

namespace tessary {

class ObjectAccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DestroyedObjectError : public ObjectAccessError {
public:
    explicit DestroyedObjectError(std::string_view typeName)
        : ObjectAccessError("attempt to use a destroyed " + std::string(typeName)) {}
};

class NullObjectError : public ObjectAccessError {
public:
    explicit NullObjectError(std::string_view typeName)
        : ObjectAccessError("attempt to use a null " + std::string(typeName)) {}
};

namespace detail {
[[noreturn]] void ThrowInvalidHandle(ObjectId id, std::string_view staticTypeName);
}  // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // Implicit from a raw pointer so `Handle<Foo> h = obj->AddComponent<Foo>();` reads naturally.
    Handle(const T* object) : id_(object ? object->objectId() : ObjectId{}) {}
    template <class U>
    requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : id_(other.id()) {}

    // Wraps a raw id; the caller vouches that the id names a T (or nothing).
    static Handle FromId(ObjectId id) {
        Handle h;
        h.id_ = id;
        return h;
    }

    bool IsNull() const { return TryGet() == nullptr; }
    explicit operator bool() const { return TryGet() != nullptr; }

    // The object, or null when destroyed / never set.
    T* TryGet() const { return static_cast<T*>(ObjectTable::Resolve(id_)); }
    T* Get() const {
        T* object = TryGet();
        if (!object) detail::ThrowInvalidHandle(id_, T::StaticTypeName());
        return object;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    ObjectId id() const { return id_; }
    // Forgets the object (the handle becomes null without touching the object).
    void Reset() { id_ = {}; }

    template <class U>
    friend bool operator==(const Handle& a, const Handle<U>& b) {
        return a.id() == b.id();
    }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.IsNull(); }

private:
    ObjectId id_;
};

template <class T>
bool IsNull(const Handle<T>& handle) {
    return handle.IsNull();
}
// A raw pointer is "null" when it is null or points to an object destroyed during this engine call.
inline bool IsNull(const Object* object) { return object == nullptr || object->IsDestroyed(); }

// Handle<Base> -> Handle<Derived>: null when the object is gone or is not a Derived.
template <class Derived, class Base>
Handle<Derived> HandleCast(const Handle<Base>& handle) {
    return Handle<Derived>(dynamic_cast<Derived*>(handle.TryGet()));
}

// ObjectId <-> the reflection's ObjectHandle (the same index and generation).
inline ObjectHandle ToObjectHandle(ObjectId id) { return {id.index, id.generation}; }
inline ObjectId ToObjectId(ObjectHandle handle) { return {handle.index, handle.generation}; }

template <class T>
struct HandleAdapter<Handle<T>> {
    static constexpr bool kDefined = true;
    using Target = T;
    static ObjectHandle Get(const Handle<T>& handle) { return ToObjectHandle(handle.id()); }
    static Handle<T> Make(ObjectHandle handle) { return Handle<T>::FromId(ToObjectId(handle)); }
};

}  // namespace tessary

template <class T>
struct std::hash<tessary::Handle<T>> {
    std::size_t operator()(const tessary::Handle<T>& h) const noexcept {
        return std::hash<std::uint64_t>{}(h.id().Packed());
    }
};
