#pragma once
// TypeDesc: the run-time description of one C++ type that reflection can carry.
//
// Every field, property, parameter and result is described by a pointer to the TypeDesc of its
// storage type. A TypeDesc says what kind of value it is and holds the few type-erased operations
// the consumers need (construct, destroy, copy, and per kind: list size/element access, map
// iteration, enum and handle get/set, shared-pointer access). Consumers - the Lua bridge, the JSON
// field access, cloning - switch on `kind` and call these operations on a `void*` to the storage, so
// no consumer is a template and the per-type code is a handful of tiny functions.
//
// TypeOf<T>() returns the one TypeDesc of T (a function-local static, so pointer identity is type
// identity). Types reflection does not know natively plug in by specialising ReflectTypeCustom<T>
// (LuaFunction, LuaTable) or HandleAdapter<H> (checked engine-object handles).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tessary {

class ClassInfo;
class EnumInfo;

enum class TypeKind : std::uint8_t {
    Void,
    Bool,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    String,       // std::string
    CString,      // const char* / std::string_view: only as arguments pushed into script calls
    Enum,         // an enumeration registered with the ClassRegistry
    Value,        // a registered class held by value (Vector3, Rect, a plain record)
    Object,       // T*: a pointer to an instance of a registered class
    Handle,       // a checked engine-object handle (see HandleAdapter)
    Shared,       // std::shared_ptr<T> of a registered class
    List,         // std::vector<E>
    Map,          // std::map / std::unordered_map with std::string keys
    Bytes,        // std::vector<std::uint8_t>
    LuaFunction,  // held script function (platform/script)
    LuaTable,     // held script table (platform/script)
    LuaValue,     // any held script value: nil, boolean, number, string or a reference (platform/script)
};

// The identity of an engine object: a slot index and the slot's generation. Index 0 is "no object".
struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool IsNull() const { return index == 0; }
    std::uint64_t Packed() const { return (std::uint64_t{generation} << 32) | index; }
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

struct TypeDesc {
    TypeKind kind = TypeKind::Void;
    // Trivial types need no construct/destroy; a converter may write them byte-wise.
    bool trivial = true;
    // Object kind from a reference parameter (T&): null is refused.
    bool nonNull = false;
    std::uint32_t size = 0;
    std::uint32_t align = 1;
    // Value, Object, Handle, Shared: the class; Enum: the enumeration. Slots are filled when the
    // class or enumeration is registered, so a type can be described before its class is.
    ClassInfo* const* classSlot = nullptr;
    EnumInfo* const* enumSlot = nullptr;
    // List and Map: the element (value) type.
    const TypeDesc* element = nullptr;

    void (*construct)(void* at) = nullptr;                       // default-construct in place
    void (*destroy)(void* at) = nullptr;                         // destroy in place
    void (*copy)(void* dst, const void* src) = nullptr;          // copy-assign
    void (*copyConstruct)(void* at, const void* src) = nullptr;  // copy-construct in place
    bool (*equal)(const void* a, const void* b) = nullptr;       // null when the type has no ==

    std::size_t (*listSize)(const void* list) = nullptr;
    void* (*listAt)(void* list, std::size_t index) = nullptr;
    void (*listResize)(void* list, std::size_t size) = nullptr;

    std::size_t (*mapSize)(const void* map) = nullptr;
    void (*mapForEach)(const void* map, void* context,
                       void (*visit)(void* context, const std::string& key, const void* value)) = nullptr;
    void* (*mapInsert)(void* map, const std::string& key) = nullptr;  // the value slot, created if missing
    void (*mapClear)(void* map) = nullptr;

    std::int64_t (*enumGet)(const void* value) = nullptr;
    void (*enumSet)(void* value, std::int64_t raw) = nullptr;
    bool enumSigned = true;

    ObjectHandle (*handleGet)(const void* value) = nullptr;
    void (*handleSet)(void* value, ObjectHandle handle) = nullptr;

    void* (*sharedGet)(const void* value) = nullptr;  // the T* held, or null
    std::shared_ptr<void> (*sharedOwner)(const void* value) = nullptr;
    // Stores an aliasing shared_ptr<T>(owner, object); object is already a T*.
    void (*sharedSet)(void* value, const std::shared_ptr<void>& owner, void* object) = nullptr;

    const std::uint8_t* (*bytesData)(const void* value, std::size_t* size) = nullptr;
    void (*bytesAssign)(void* value, const std::uint8_t* data, std::size_t size) = nullptr;

    const ClassInfo* Class() const { return classSlot ? *classSlot : nullptr; }
    const EnumInfo* Enum() const { return enumSlot ? *enumSlot : nullptr; }
    bool IsInteger() const { return kind >= TypeKind::Int8 && kind <= TypeKind::UInt64; }
    bool IsNumber() const { return kind >= TypeKind::Int8 && kind <= TypeKind::Double; }
};

// The registered ClassInfo / EnumInfo of a C++ type (null until registered).
template <class T>
struct ClassSlot {
    static inline ClassInfo* info = nullptr;
};
template <class E>
struct EnumSlot {
    static inline EnumInfo* info = nullptr;
};

// Specialise with `static constexpr bool kDefined = true;` and `static TypeDesc Make();` to describe a
// type from outside this module.
template <class T>
struct ReflectTypeCustom {
    static constexpr bool kDefined = false;
};

// Specialise for a checked handle type H to engine objects of class Target:
//   static constexpr bool kDefined = true;  using Target = T;
//   static ObjectHandle Get(const H&);      static H Make(ObjectHandle);
template <class H>
struct HandleAdapter {
    static constexpr bool kDefined = false;
};

// A copyable class that must still cross by reference (T& parameters and results point at the
// object instead of copying it). Non-copyable classes always do.
template <class T>
struct ReflectAsReference : std::bool_constant<!std::is_copy_constructible_v<T>> {};

template <class T>
const TypeDesc& TypeOf();
// T* that refuses null: the description of a T& parameter of a class type.
template <class T>
const TypeDesc& NonNullTypeOf();

namespace reflect_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {
    using Element = V;
};
template <class V, class H, class E, class A>
struct IsStringMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {
    using Element = V;
};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

// A class that reflection describes through its ClassInfo (not a library or custom type).
template <class T>
inline constexpr bool kIsRegisteredClass =
    std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, std::string_view> &&
    !IsVector<T>::value && !IsStringMap<T>::value && !IsSharedPtr<T>::value &&
    !ReflectTypeCustom<T>::kDefined && !HandleAdapter<T>::kDefined;

template <class T>
void Construct(void* at) {
    new (at) T();
}
template <class T>
void Destroy(void* at) {
    static_cast<T*>(at)->~T();
}
template <class T>
void Copy(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}
template <class T>
void CopyConstruct(void* at, const void* src) {
    new (at) T(*static_cast<const T*>(src));
}
template <class T>
bool Equal(const void* a, const void* b) {
    return static_cast<bool>(*static_cast<const T*>(a) == *static_cast<const T*>(b));
}

template <class T>
TypeDesc Basic(TypeKind kind) {
    TypeDesc d;
    d.kind = kind;
    d.size = sizeof(T);
    d.align = alignof(T);
    d.trivial = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
    if constexpr (std::is_default_constructible_v<T>) d.construct = &Construct<T>;
    d.destroy = &Destroy<T>;
    if constexpr (std::is_copy_assignable_v<T>) d.copy = &Copy<T>;
    if constexpr (std::is_copy_constructible_v<T>) d.copyConstruct = &CopyConstruct<T>;
    if constexpr (requires(const T& a, const T& b) { static_cast<bool>(a == b); }) d.equal = &Equal<T>;
    return d;
}

template <class T>
constexpr TypeKind IntegerKind() {
    if constexpr (std::is_signed_v<T>) {
        if constexpr (sizeof(T) == 1) return TypeKind::Int8;
        if constexpr (sizeof(T) == 2) return TypeKind::Int16;
        if constexpr (sizeof(T) == 4) return TypeKind::Int32;
        if constexpr (sizeof(T) == 8) return TypeKind::Int64;
    } else {
        if constexpr (sizeof(T) == 1) return TypeKind::UInt8;
        if constexpr (sizeof(T) == 2) return TypeKind::UInt16;
        if constexpr (sizeof(T) == 4) return TypeKind::UInt32;
        if constexpr (sizeof(T) == 8) return TypeKind::UInt64;
    }
}

template <class T>
struct Unsupported : std::false_type {};

template <class T>
TypeDesc MakeTypeDesc() {
    if constexpr (std::is_void_v<T>) {
        return TypeDesc{};
    } else if constexpr (ReflectTypeCustom<T>::kDefined) {
        return ReflectTypeCustom<T>::Make();
    } else if constexpr (HandleAdapter<T>::kDefined) {
        using Target = typename HandleAdapter<T>::Target;
        TypeDesc d = Basic<T>(TypeKind::Handle);
        d.classSlot = &ClassSlot<std::remove_cv_t<Target>>::info;
        d.handleGet = [](const void* v) { return HandleAdapter<T>::Get(*static_cast<const T*>(v)); };
        d.handleSet = [](void* v, ObjectHandle h) { *static_cast<T*>(v) = HandleAdapter<T>::Make(h); };
        return d;
    } else if constexpr (std::is_same_v<T, bool>) {
        return Basic<T>(TypeKind::Bool);
    } else if constexpr (std::is_integral_v<T>) {
        return Basic<T>(IntegerKind<T>());
    } else if constexpr (std::is_same_v<T, float>) {
        return Basic<T>(TypeKind::Float);
    } else if constexpr (std::is_same_v<T, double>) {
        return Basic<T>(TypeKind::Double);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Basic<T>(TypeKind::String);
    } else if constexpr (std::is_same_v<T, std::string_view> || std::is_same_v<T, const char*>) {
        return Basic<T>(TypeKind::CString);
    } else if constexpr (std::is_enum_v<T>) {
        TypeDesc d = Basic<T>(TypeKind::Enum);
        d.enumSlot = &EnumSlot<T>::info;
        using U = std::underlying_type_t<T>;
        d.enumSigned = std::is_signed_v<U>;
        d.enumGet = [](const void* v) { return static_cast<std::int64_t>(*static_cast<const T*>(v)); };
        d.enumSet = [](void* v, std::int64_t raw) {
            *static_cast<T*>(v) = static_cast<T>(static_cast<U>(raw));
        };
        return d;
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        TypeDesc d = Basic<T>(TypeKind::Bytes);
        d.bytesData = [](const void* v, std::size_t* size) -> const std::uint8_t* {
            const auto& bytes = *static_cast<const T*>(v);
            *size = bytes.size();
            return bytes.data();
        };
        d.bytesAssign = [](void* v, const std::uint8_t* data, std::size_t size) {
            static_cast<T*>(v)->assign(data, data + size);
        };
        return d;
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        TypeDesc d = Basic<T>(TypeKind::List);
        d.element = &TypeOf<E>();
        d.listSize = [](const void* v) { return static_cast<const T*>(v)->size(); };
        d.listAt = [](void* v, std::size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
        d.listResize = [](void* v, std::size_t n) { static_cast<T*>(v)->resize(n); };
        return d;
    } else if constexpr (IsStringMap<T>::value) {
        using V = typename IsStringMap<T>::Element;
        TypeDesc d = Basic<T>(TypeKind::Map);
        d.element = &TypeOf<V>();
        d.mapSize = [](const void* v) { return static_cast<const T*>(v)->size(); };
        d.mapForEach = [](const void* v, void* context,
                          void (*visit)(void*, const std::string&, const void*)) {
            for (const auto& [key, value] : *static_cast<const T*>(v)) visit(context, key, &value);
        };
        d.mapInsert = [](void* v, const std::string& key) -> void* { return &(*static_cast<T*>(v))[key]; };
        d.mapClear = [](void* v) { static_cast<T*>(v)->clear(); };
        return d;
    } else if constexpr (IsSharedPtr<T>::value) {
        using E = std::remove_cv_t<typename IsSharedPtr<T>::Element>;
        TypeDesc d = Basic<T>(TypeKind::Shared);
        d.classSlot = &ClassSlot<E>::info;
        d.sharedGet = [](const void* v) -> void* { return const_cast<E*>(static_cast<const T*>(v)->get()); };
        d.sharedOwner = [](const void* v) -> std::shared_ptr<void> {
            return std::const_pointer_cast<E>(*static_cast<const T*>(v));
        };
        d.sharedSet = [](void* v, const std::shared_ptr<void>& owner, void* object) {
            *static_cast<T*>(v) = T(owner, static_cast<E*>(object));
        };
        return d;
    } else if constexpr (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>) {
        using E = std::remove_cv_t<std::remove_pointer_t<T>>;
        TypeDesc d = Basic<E*>(TypeKind::Object);
        d.classSlot = &ClassSlot<E>::info;
        return d;
    } else if constexpr (kIsRegisteredClass<T> && std::is_copy_constructible_v<T>) {
        static_assert(alignof(T) <= alignof(std::max_align_t) && alignof(T) <= 8,
                      "value types crossing into scripts must not need more than 8-byte alignment");
        TypeDesc d = Basic<T>(TypeKind::Value);
        d.classSlot = &ClassSlot<T>::info;
        return d;
    } else {
        static_assert(Unsupported<T>::value, "this type cannot be reflected");
        return TypeDesc{};
    }
}

}  // namespace reflect_detail

template <class T>
const TypeDesc& TypeOf() {
    static const TypeDesc desc = reflect_detail::MakeTypeDesc<std::remove_cv_t<T>>();
    return desc;
}

template <class T>
const TypeDesc& NonNullTypeOf() {
    static const TypeDesc desc = [] {
        TypeDesc d = reflect_detail::MakeTypeDesc<std::remove_cv_t<T>*>();
        d.nonNull = true;
        return d;
    }();
    return desc;
}

// Name of a kind for messages and annotations ("int32", "Vector3" is the class name instead).
std::string_view TypeKindName(TypeKind kind);

}  // namespace tessary
