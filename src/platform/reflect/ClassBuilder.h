#pragma once
// ClassBuilder<T>: the registration block of a class, written once with member pointers.
//
//   void LoopView::Reflect(ClassBuilder<LoopView>& c) {
//       c.Base<Behaviour>();
//       c.Field("mArrangeType", &LoopView::mArrangeType);
//       c.Field("onItemUpdate", &LoopView::onItemUpdate).Doc("called with (view, index)");
//       c.Property("ItemCount", &LoopView::ItemCount);                  // read-only
//       c.Method("InitListView", &LoopView::InitListView).Args({"count", "onGetItem"});
//       c.StaticMethod("Find", &LoopView::Find);
//       c.RawStaticMethod("Decode", &ScriptDecode, {{"json", "string"}}, {"any"});
//   }
//   ClassRegistry::Instance().Register<LoopView>("LoopView");
//
// Usage defaults: fields are script-visible, saved and cloned (saving is dropped for types a file
// cannot hold: script functions and tables, raw pointers, shared objects); getter/setter
// properties, methods and statics are script-visible only. Change them with .Usage(...).
// Overloads share a name; they must differ in arity or, at equal arity, in argument types.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/EnumInfo.h"
#include "platform/reflect/Thunks.h"
#include "platform/reflect/TypeDesc.h"

namespace tessary {

// Fluent options of the member just added.
class MemberRef {
public:
    explicit MemberRef(PropertyInfo* property) : property_(property) {}
    MemberRef& Doc(std::string_view text);
    MemberRef& Usage(std::uint32_t usage);
    // For an instance field holding a value type or a shared pointer: a script reading it gets one
    // reference to the field itself (the same userdata every time, no copy made) that always sees
    // the field's current value - for a shared pointer, the object it points to now. Made for
    // fields that are refreshed often and read at once (the event being dispatched). Other field
    // kinds raise std::logic_error.
    MemberRef& InPlace();

private:
    PropertyInfo* property_;
};

// A raw function's parameter as the annotations show it: `---@param name type`.
struct RawParam {
    std::string_view name;
    std::string_view type;  // annotation syntax: "string", "integer?", "table", "any"
};

class MethodRef {
public:
    MethodRef(MethodGroup* group, std::size_t overload) : group_(group), overload_(overload) {}
    // Documents this overload (and the group, the first time).
    MethodRef& Doc(std::string_view text);
    // Parameter names for the generated annotations.
    MethodRef& Args(std::initializer_list<std::string_view> names);

private:
    MethodGroup* group_;
    std::size_t overload_;
};

template <class E>
class EnumBuilder {
public:
    explicit EnumBuilder(EnumInfo* info) : info_(info) {}
    // Adding a name that exists is ignored, so a repeated registration is harmless.
    EnumBuilder& Value(std::string_view name, E value) {
        if (info_ && !info_->ValueOf(name)) info_->Add(std::string(name), static_cast<std::int64_t>(value));
        return *this;
    }
    EnumBuilder& Doc(std::string_view text) {
        if (info_) info_->SetDoc(std::string(text));
        return *this;
    }
    EnumInfo* info() const { return info_; }

private:
    EnumInfo* info_;
};

// The non-template half of ClassBuilder (keeps the per-class code small).
class ClassBuilderBase {
public:
    explicit ClassBuilderBase(ClassInfo& info) : info_(info) {}
    ClassInfo& info() { return info_; }

protected:
    void SetBase(ClassInfo* const* slot, void* (*toBase)(void*), void* (*fromBase)(void*));
    void SetKind(ClassKind kind) { info_.kind_ = kind; }
    void SetDoc(std::string_view doc) { info_.doc_ = std::string(doc); }
    void SetSelfType(const TypeDesc* type, std::shared_ptr<void> (*makeShared)()) {
        info_.selfType_ = type;
        info_.makeShared_ = makeShared;
    }
    void SetHandleTraits(const ObjectHandleTraits& traits);

    PropertyInfo& AddProperty(bool isStatic, std::string_view name, const TypeDesc& type, std::uint32_t usage,
                              bool readOnly);
    enum class GroupKind { Method, Static, Operator, Constructor };
    MethodRef AddOverload(GroupKind kind, std::string_view name, std::vector<const TypeDesc*> params,
                          const TypeDesc& result,
                          void (*invoke)(const MemberStorage&, void*, void* const*, void*),
                          const MemberStorage& fn);
    MethodRef AddRawStatic(std::string_view name, RawFunction fn, std::initializer_list<RawParam> params,
                           std::initializer_list<std::string_view> results);
    EnumInfo* AddEnum(std::string_view name);
    bool IsValueKind() const { return info_.kind_ == ClassKind::Value; }
    // Saving is dropped for types a scene file cannot hold.
    static std::uint32_t FieldUsage(const TypeDesc& type, std::uint32_t usage);

    ClassInfo& info_;
};

template <class T>
class ClassBuilder : public ClassBuilderBase {
public:
    explicit ClassBuilder(ClassInfo& info) : ClassBuilderBase(info) {
        std::shared_ptr<void> (*make)() = nullptr;
        if constexpr (std::is_default_constructible_v<T>)
            make = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
        if constexpr (std::is_copy_constructible_v<T>) {
            SetSelfType(&TypeOf<T>(), make);
        } else {
            SetSelfType(nullptr, make);
        }
    }

    // The registered base class (its members become visible on T).
    template <class B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        SetBase(
            &ClassSlot<B>::info, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); },
            [](void* p) -> void* { return static_cast<T*>(static_cast<B*>(p)); });
        return *this;
    }
    // Instances are copied by value into scripts (math types, records).
    ClassBuilder& ValueType() {
        static_assert(std::is_copy_constructible_v<T>, "a value type must be copyable");
        SetKind(ClassKind::Value);
        return *this;
    }
    ClassBuilder& Doc(std::string_view text) {
        SetDoc(text);
        return *this;
    }
    // T roots a family of engine objects reached through checked handles.
    ClassBuilder& Handles(const ObjectHandleTraits& traits) {
        SetHandleTraits(traits);
        return *this;
    }

    template <class C, class M>
    requires std::is_base_of_v<C, T> MemberRef Field(std::string_view name, M C::*member,
                                                     std::uint32_t usage = kUsageDefault) {
        using Thunks = reflect_detail::FieldThunks<T, C, M>;
        const TypeDesc& type = TypeOf<std::remove_cv_t<M>>();
        // A const field cannot be restored from a file or a clone: only scripts see it.
        const std::uint32_t fieldUsage =
            std::is_const_v<M> ? (usage & kUsageScript) : FieldUsage(type, usage);
        PropertyInfo& p = AddProperty(false, name, type, fieldUsage, std::is_const_v<M>);
        reflect_detail::StoreFn(p.member, member);
        p.isField = true;
        p.address = &Thunks::Address;
        p.get = &Thunks::Get;
        if constexpr (!std::is_const_v<M>) p.set = &Thunks::Set;
        return MemberRef(&p);
    }

    // Read-only property from a getter: R (C::*)() const, or R (*)(const T&).
    template <class G>
    MemberRef Property(std::string_view name, G getter) {
        return AddAccessor<G, std::nullptr_t>(false, name, getter, nullptr);
    }
    template <class G, class S>
    MemberRef Property(std::string_view name, G getter, S setter) {
        return AddAccessor<G, S>(false, name, getter, setter);
    }

    template <class M>
    MemberRef StaticField(std::string_view name, M* variable) {
        using Thunks = reflect_detail::StaticFieldThunks<M>;
        const TypeDesc& type = TypeOf<std::remove_cv_t<M>>();
        PropertyInfo& p = AddProperty(true, name, type, kUsageScript, std::is_const_v<M>);
        reflect_detail::StoreFn(p.member, variable);
        p.isField = true;
        p.address = &Thunks::Address;
        p.get = &Thunks::Get;
        if constexpr (!std::is_const_v<M>) p.set = &Thunks::Set;
        return MemberRef(&p);
    }
    template <class R>
    MemberRef StaticProperty(std::string_view name, R (*getter)()) {
        return AddAccessor<R (*)(), std::nullptr_t>(true, name, getter, nullptr);
    }
    template <class R, class V>
    MemberRef StaticProperty(std::string_view name, R (*getter)(), void (*setter)(V)) {
        return AddAccessor<R (*)(), void (*)(V)>(true, name, getter, setter);
    }

    // Member functions (of T or of a base), const or not, noexcept or not.
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> MethodRef Method(std::string_view name, R (C::*fn)(A...)) {
        return AddMember<C, decltype(fn), R, A...>(name, fn);
    }
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> MethodRef Method(std::string_view name, R (C::*fn)(A...) const) {
        return AddMember<C, decltype(fn), R, A...>(name, fn);
    }
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> MethodRef Method(std::string_view name, R (C::*fn)(A...) noexcept) {
        return AddMember<C, decltype(fn), R, A...>(name, fn);
    }
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> MethodRef Method(std::string_view name,
                                                      R (C::*fn)(A...) const noexcept) {
        return AddMember<C, decltype(fn), R, A...>(name, fn);
    }
    // A free function whose first parameter is the instance (T&, const T& or T*): an extension method.
    template <class R, class S, class... A>
    requires std::is_same_v<std::remove_cvref_t<std::remove_pointer_t<S>>, T> MethodRef
    Method(std::string_view name, R (*fn)(S, A...)) {
        static_assert(sizeof...(A) <= kMaxReflectedArgs, "too many parameters for reflection");
        using Call = reflect_detail::ExtensionCall<T, decltype(fn), S, R, A...>;
        MemberStorage storage{};
        reflect_detail::StoreFn(storage, fn);
        return AddOverload(GroupKind::Method, name, {&reflect_detail::Param<A>::Type()...},
                           reflect_detail::Result<R>::Type(), &Call::Invoke, storage);
    }

    template <class R, class... A>
    MethodRef StaticMethod(std::string_view name, R (*fn)(A...)) {
        return AddStatic<R, A...>(GroupKind::Static, name, fn);
    }
    template <class R, class... A>
    MethodRef StaticMethod(std::string_view name, R (*fn)(A...) noexcept) {
        R (*plain)(A...) = fn;
        return AddStatic<R, A...>(GroupKind::Static, name, plain);
    }
    // A static function that works on the Lua stack itself, for what typed parameters cannot say (a
    // value of any type, several results, a value that must stay a script table). Scripts reach fn
    // as it is, so it follows the bridge's rules itself: type errors in the standard form, no C++
    // object with a destructor alive when it raises, no C++ exception escaping it. Parameters and
    // results are declared in annotation syntax for the generated annotations.
    MethodRef RawStaticMethod(std::string_view name, RawFunction fn, std::initializer_list<RawParam> params,
                              std::initializer_list<std::string_view> results = {}) {
        return AddRawStatic(name, fn, params, results);
    }

    // T(A...): scripts call the class table, `native.Vector3(1, 2, 3)`. Value classes produce
    // values, other classes shared instances.
    template <class... A>
    MethodRef Constructor() {
        static_assert(sizeof...(A) <= kMaxReflectedArgs, "too many parameters for reflection");
        MemberStorage storage{};
        if (IsValueKind()) {
            if constexpr (std::is_copy_constructible_v<T>) {
                return AddOverload(GroupKind::Constructor, "new", {&reflect_detail::Param<A>::Type()...},
                                   TypeOf<T>(), &reflect_detail::ConstructCall<T, false, A...>::Invoke,
                                   storage);
            }
        }
        return AddOverload(GroupKind::Constructor, "new", {&reflect_detail::Param<A>::Type()...},
                           TypeOf<std::shared_ptr<T>>(),
                           &reflect_detail::ConstructCall<T, true, A...>::Invoke, storage);
    }

    // A metamethod ("__add", "__eq", "__tostring", ...) as a static function of one or two operands.
    template <class R, class... A>
    MethodRef Operator(std::string_view name, R (*fn)(A...)) {
        static_assert(sizeof...(A) == 1 || sizeof...(A) == 2);
        return AddStatic<R, A...>(GroupKind::Operator, name, fn);
    }
    // The usual operators of a value type, where T has them: + - * / (with T or float), unary -,
    // ==, and ToString() as __tostring.
    ClassBuilder& ArithmeticOperators() {
        if constexpr (requires(const T& a) {
                          { a + a } -> std::same_as<T>;
                      })
            Operator(
                "__add", +[](const T& a, const T& b) -> T { return a + b; });
        if constexpr (requires(const T& a) {
                          { a - a } -> std::same_as<T>;
                      })
            Operator(
                "__sub", +[](const T& a, const T& b) -> T { return a - b; });
        if constexpr (requires(const T& a) {
                          { a* a } -> std::same_as<T>;
                      })
            Operator(
                "__mul", +[](const T& a, const T& b) -> T { return a * b; });
        if constexpr (requires(const T& a, float f) {
                          { a* f } -> std::same_as<T>;
                      })
            Operator(
                "__mul", +[](const T& a, float f) -> T { return a * f; });
        if constexpr (requires(const T& a, float f) {
                          { f* a } -> std::same_as<T>;
                      })
            Operator(
                "__mul", +[](float f, const T& a) -> T { return f * a; });
        if constexpr (requires(const T& a) {
                          { a / a } -> std::same_as<T>;
                      })
            Operator(
                "__div", +[](const T& a, const T& b) -> T { return a / b; });
        if constexpr (requires(const T& a, float f) {
                          { a / f } -> std::same_as<T>;
                      })
            Operator(
                "__div", +[](const T& a, float f) -> T { return a / f; });
        if constexpr (requires(const T& a) {
                          { -a } -> std::same_as<T>;
                      })
            Operator(
                "__unm", +[](const T& a) -> T { return -a; });
        if constexpr (requires(const T& a) {
                          { a == a } -> std::convertible_to<bool>;
                      })
            Operator(
                "__eq", +[](const T& a, const T& b) -> bool { return a == b; });
        if constexpr (requires(const T& a) {
                          { a.ToString() } -> std::convertible_to<std::string>;
                      })
            Operator(
                "__tostring", +[](const T& a) -> std::string { return a.ToString(); });
        return *this;
    }

    // An enumeration scoped in this class: `native.T.Name`.
    template <class E>
    EnumBuilder<E> Enum(std::string_view name) {
        static_assert(std::is_enum_v<E>);
        if (!EnumSlot<E>::info) EnumSlot<E>::info = AddEnum(name);
        return EnumBuilder<E>(EnumSlot<E>::info);
    }

private:
    template <class C, class Fn, class R, class... A>
    MethodRef AddMember(std::string_view name, Fn fn) {
        static_assert(sizeof...(A) <= kMaxReflectedArgs, "too many parameters for reflection");
        using Call = reflect_detail::MemberCall<T, C, Fn, R, A...>;
        MemberStorage storage{};
        reflect_detail::StoreFn(storage, fn);
        return AddOverload(GroupKind::Method, name, {&reflect_detail::Param<A>::Type()...},
                           reflect_detail::Result<R>::Type(), &Call::Invoke, storage);
    }
    template <class R, class... A>
    MethodRef AddStatic(GroupKind kind, std::string_view name, R (*fn)(A...)) {
        static_assert(sizeof...(A) <= kMaxReflectedArgs, "too many parameters for reflection");
        using Call = reflect_detail::StaticCall<R (*)(A...), R, A...>;
        MemberStorage storage{};
        reflect_detail::StoreFn(storage, fn);
        return AddOverload(kind, name, {&reflect_detail::Param<A>::Type()...},
                           reflect_detail::Result<R>::Type(), &Call::Invoke, storage);
    }
    template <class G, class S>
    MemberRef AddAccessor(bool isStatic, std::string_view name, G getter, S setter) {
        using Thunks = reflect_detail::AccessorThunks<T, G, S>;
        using R = typename reflect_detail::Getter<T, G>::Result;
        using Storage = typename reflect_detail::Result<R>::Storage;
        constexpr bool kReadOnly = std::is_same_v<S, std::nullptr_t>;
        if constexpr (!kReadOnly) {
            using V = typename reflect_detail::Setter<T, S>::Value;
            static_assert(std::is_same_v<typename reflect_detail::SetterParam<V>::Storage, Storage>,
                          "getter and setter must agree on the property's type");
        }
        PropertyInfo& p = AddProperty(isStatic, name, TypeOf<Storage>(), kUsageScript, kReadOnly);
        reflect_detail::StoreFn(p.member, typename Thunks::Pair{getter, setter});
        p.get = &Thunks::Get;
        if constexpr (!kReadOnly) p.set = &Thunks::Set;
        return MemberRef(&p);
    }
};

}  // namespace tessary
