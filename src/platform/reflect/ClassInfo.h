#pragma once
// ClassInfo: the one description of a class that scripts, scene files and cloning see.
//
//   ClassInfo ── base ──> ClassInfo ...          (single chain; casts by thunks, not offsets)
//      ├─ properties       fields (member pointers) and getter/setter pairs, with usage flags
//      ├─ methods          MethodGroup per name; overloads told apart by arity, then argument types
//      ├─ staticProperties static fields / static getter-setter pairs
//      ├─ staticMethods    static functions (typed, or raw: working on the Lua stack themselves)
//      ├─ constructors     one group; results are values (value classes) or shared_ptr (others)
//      ├─ operators        "__add", "__eq", ... groups of two-argument static functions
//      └─ enums            enumerations scoped inside the class
//
// Engine objects (scene objects, components) belong to a handle family: the class at its root
// carries ObjectHandleTraits, and every derived class reaches them through its base chain. Such
// objects cross into scripts as (class, index, generation) and are resolved on every use.
//
// Members are invoked through type-erased thunks: arguments are pointers to storage of exactly the
// described types, results are written into uninitialised storage of the result type.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/TypeDesc.h"

struct lua_State;

namespace tessary {

class EnumInfo;

// Who sees a member (like property usage flags): scripts, the scene-file serializer, cloning.
enum Usage : std::uint32_t {
    kUsageNone = 0,
    kUsageScript = 1u << 0,
    kUsageSave = 1u << 1,
    kUsageClone = 1u << 2,
    kUsageDefault = kUsageScript | kUsageSave | kUsageClone,
};

enum class ClassKind : std::uint8_t {
    Reference,  // lives elsewhere: engine objects, services, shared objects
    Value,      // copied by value (math types, plain records)
};

// How engine objects of one family are found from their handles. The functions work on pointers to
// the family's root class. A scene wires its objects in with a few lines:
//
//   template <class T> struct HandleAdapter<Handle<T>> {          // fields of type Handle<T>
//       static constexpr bool kDefined = true;  using Target = T;
//       static ObjectHandle Get(const Handle<T>& h) { return {h.id().index, h.id().generation}; }
//       static Handle<T> Make(ObjectHandle h) { return Handle<T>::FromId({h.index, h.generation}); }
//   };
//   void Object::Reflect(ClassBuilder<Object>& c) {
//       ObjectHandleTraits t;
//       t.resolve = [](ObjectHandle h) -> void* { return ObjectTable::Resolve(IdOf(h)); };
//       t.handleOf = [](const void* o) { return HandleOf(static_cast<const Object*>(o)->objectId()); };
//       t.dynamicClass = [](const void* o) {   // the most derived registered class
//           return ClassRegistry::Instance().FindClass(static_cast<const Object*>(o)->TypeName());
//       };
//       t.deadTypeName = [](ObjectHandle h) { return ObjectTable::DeadTypeName(IdOf(h)); };
//       c.Handles(t);
//   }
// and every derived class registers with c.Base<...>() up to Object.
struct ObjectHandleTraits {
    void* (*resolve)(ObjectHandle handle) = nullptr;         // the live object, or null
    ObjectHandle (*handleOf)(const void* object) = nullptr;  // the object's handle
    // Optional: the most derived registered class of a live object (else the static class is used).
    const ClassInfo* (*dynamicClass)(const void* object) = nullptr;
    // Optional: the type name of the object a dead handle named, for "attempt to use a destroyed X".
    std::string_view (*deadTypeName)(ObjectHandle handle) = nullptr;
};

// Most parameters a reflected function may take.
inline constexpr int kMaxReflectedArgs = 16;

// A static function that works on the Lua stack itself (a lua_CFunction).
using RawFunction = int (*)(lua_State* L);

// Member pointers and function pointers of a member, kept as bytes for the thunks.
struct MemberStorage {
    alignas(alignof(std::max_align_t)) unsigned char bytes[48];
};

struct PropertyInfo {
    std::string name;
    std::string doc;
    const ClassInfo* owner = nullptr;
    const TypeDesc* type = nullptr;
    std::uint32_t usage = kUsageDefault;
    bool readOnly = false;
    bool isStatic = false;
    bool isField = false;  // a data member (or static variable): `address` is set
    // Scripts read the field where it lives instead of a copy (MemberRef::InPlace).
    bool inPlace = false;
    MemberStorage member{};
    // Fields only: the address of the field in `self` (ignored for statics).
    void* (*address)(const MemberStorage& member, void* self) = nullptr;
    // Constructs a copy of the value into `out` (uninitialised storage of `type`).
    void (*get)(const MemberStorage& member, void* self, void* out) = nullptr;
    // Assigns from `value` (storage of `type`); null when read-only.
    void (*set)(const MemberStorage& member, void* self, void* value) = nullptr;

    bool Has(Usage flag) const { return (usage & flag) != 0; }
};

struct MethodInfo {
    std::vector<const TypeDesc*> params;
    std::vector<std::string> paramNames;  // optional, for annotations
    // Raw functions only (their params are empty): the declared Lua types of the parameters and of
    // each result, in annotation syntax ("string", "table?", "any"), for the annotations.
    std::vector<std::string> rawParamTypes;
    std::vector<std::string> rawResultTypes;
    const TypeDesc* result = nullptr;  // kind Void for none
    std::string doc;
    MemberStorage fn{};
    void (*invoke)(const MemberStorage& fn, void* self, void* const* args, void* result) = nullptr;
    // Argument frame: params[i] lives at offsets[i]; the whole frame is frameSize bytes.
    std::vector<std::uint32_t> offsets;
    std::uint32_t frameSize = 0;
    bool trivialArgs = true;  // no argument needs construct/destroy
    // Every parameter and the result are bool, int32, int64, float or double (or no result):
    // consumers may take a shortcut for these, with the kinds and frame offsets packed here.
    bool scalarOnly = false;
    std::array<TypeKind, kMaxReflectedArgs> scalarKinds{};
    std::array<std::uint8_t, kMaxReflectedArgs> scalarOffsets{};

    int Arity() const { return static_cast<int>(params.size()); }
};

struct MethodGroup {
    std::string name;
    std::string qualifiedName;  // "Class.Method", for error messages
    const ClassInfo* owner = nullptr;
    bool isStatic = false;
    std::uint32_t usage = kUsageScript;
    std::string doc;
    std::vector<MethodInfo> overloads;
    // Set for a raw static function: scripts reach it as it is, and overloads[0] only describes it.
    RawFunction raw = nullptr;
    // byArity[n]: the only overload taking n arguments, kNoOverload, or kSeveralOverloads.
    static constexpr int kNoOverload = -1;
    static constexpr int kSeveralOverloads = -2;
    std::array<std::int8_t, kMaxReflectedArgs + 1> byArity = MakeEmptyArityTable();

    int OverloadFor(int arity) const {
        return static_cast<unsigned>(arity) <= static_cast<unsigned>(kMaxReflectedArgs) ? byArity[arity]
                                                                                        : kNoOverload;
    }
    static constexpr std::array<std::int8_t, kMaxReflectedArgs + 1> MakeEmptyArityTable() {
        std::array<std::int8_t, kMaxReflectedArgs + 1> table{};
        for (auto& slot : table) slot = kNoOverload;
        return table;
    }
};

class ClassInfo {
public:
    ClassInfo(std::string name, std::uint32_t id);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::string& name() const { return name_; }
    // Dense index in registration order (consumers keep per-class tables by it).
    std::uint32_t id() const { return id_; }
    ClassKind kind() const { return kind_; }
    const std::string& doc() const { return doc_; }
    const ClassInfo* base() const { return baseSlot_ ? *baseSlot_ : nullptr; }
    // Storage description of the class itself (for values: construct/copy/destroy).
    const TypeDesc* selfType() const { return selfType_; }

    bool IsA(const ClassInfo& other) const {
        for (const ClassInfo* c = this; c; c = c->base()) {
            if (c == &other) return true;
        }
        return false;
    }
    // Converts a pointer to an instance of this class into a pointer to its ancestor `target`
    // (null when target is not this class or an ancestor).
    void* CastTo(void* object, const ClassInfo& target) const;
    // The inverse: a pointer to the ancestor `from` subobject of an instance of this class.
    void* CastFrom(void* object, const ClassInfo& from) const;

    // The handle family this class belongs to, and its root class (null for non-engine classes).
    const ObjectHandleTraits* handleTraits() const;
    const ClassInfo* handleRoot() const;

    // Own members (without the bases').
    const std::vector<std::unique_ptr<PropertyInfo>>& properties() const { return properties_; }
    const std::vector<std::unique_ptr<PropertyInfo>>& staticProperties() const { return staticProperties_; }
    const std::vector<std::unique_ptr<MethodGroup>>& methods() const { return methods_; }
    const std::vector<std::unique_ptr<MethodGroup>>& staticMethods() const { return staticMethods_; }
    const std::vector<std::unique_ptr<MethodGroup>>& operators() const { return operators_; }
    const MethodGroup* constructors() const { return constructors_.get(); }
    const std::vector<const EnumInfo*>& enums() const { return enums_; }

    // Lookups through the base chain (the most derived declaration wins).
    const PropertyInfo* FindProperty(std::string_view name) const;
    const MethodGroup* FindMethod(std::string_view name) const;
    const PropertyInfo* FindStaticProperty(std::string_view name) const;
    const MethodGroup* FindStaticMethod(std::string_view name) const;

    // Every instance property with any of the usage bits, bases first, each name once (a derived
    // redeclaration replaces the base's in place).
    std::vector<const PropertyInfo*> CollectProperties(std::uint32_t usageMask) const;

    // Reference classes with a default constructor: a new shared instance (null otherwise).
    std::shared_ptr<void> MakeShared() const { return makeShared_ ? makeShared_() : nullptr; }

private:
    friend class ClassBuilderBase;

    std::string name_;
    std::uint32_t id_;
    ClassKind kind_ = ClassKind::Reference;
    std::string doc_;
    ClassInfo* const* baseSlot_ = nullptr;
    void* (*toBase_)(void*) = nullptr;
    void* (*fromBase_)(void*) = nullptr;
    const TypeDesc* selfType_ = nullptr;
    std::unique_ptr<ObjectHandleTraits> handleTraits_;
    // handleRoot() once found (a class's family never changes after its registration).
    mutable std::atomic<const ClassInfo*> handleRoot_{nullptr};
    std::shared_ptr<void> (*makeShared_)() = nullptr;

    std::vector<std::unique_ptr<PropertyInfo>> properties_;
    std::vector<std::unique_ptr<PropertyInfo>> staticProperties_;
    std::vector<std::unique_ptr<MethodGroup>> methods_;
    std::vector<std::unique_ptr<MethodGroup>> staticMethods_;
    std::vector<std::unique_ptr<MethodGroup>> operators_;
    std::unique_ptr<MethodGroup> constructors_;
    std::vector<const EnumInfo*> enums_;
};

}  // namespace tessary
