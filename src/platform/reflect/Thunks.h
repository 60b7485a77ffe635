/*
 * Turns typed C++ functions, members and constructors into functions of one untyped shape, so
 * their callers need no templates. The function or member pointer is kept as raw bytes in a
 * MemberStorage; at call time Invoke, Get or Set loads it back, Param turns argument slots into
 * C++ arguments, and Result constructs the return value in the caller's memory. Caller and thunk
 * must agree on slot layout, which is why Param and Result publish a TypeDesc for their Storage.
 */
#pragma once
// The small generic thunks behind ClassBuilder: how a C++ parameter or result maps to the storage
// reflection hands around, and the per-signature invoke functions.
//
// Parameters (Param<A>):
//   T, const T&, T&&        storage T (copied in)        - scalars, strings, containers, values
//   T& / const T& of a class storage T* (never null)     - points at the object, no copy
//   T*                      storage T* (may be null)
//   std::string_view, const char*  storage std::string
// Results (Result<R>):
//   by value / const& of a copyable class -> a copy;  reference to a reference class -> T*;
//   string_view / const char* -> std::string.
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/TypeDesc.h"

namespace tessary::reflect_detail {

template <class A>
struct Param {
    using Bare = std::remove_cvref_t<A>;
    // const char* is itself a pointer, so it is sorted out here and excluded from kPointer below.
    // The slot is an owning std::string, which keeps the characters alive while the callee looks
    // at them.
    static constexpr bool kStringLike =
        std::is_same_v<Bare, std::string_view> || std::is_same_v<Bare, const char*>;
    // Copyable or not, a registered class passed by lvalue reference becomes a pointer, so a T&
    // parameter can change the caller's object. const std::string& fails this test, as a string is
    // not a registered class, and gets a std::string slot.
    static constexpr bool kRefToClass = std::is_lvalue_reference_v<A> && kIsRegisteredClass<Bare>;
    static constexpr bool kPointer = std::is_pointer_v<Bare> && !kStringLike;
    using Storage = std::conditional_t<
        kStringLike, std::string,
        std::conditional_t<
            kRefToClass, Bare*,
            std::conditional_t<kPointer, std::remove_cv_t<std::remove_pointer_t<Bare>>*, Bare>>>;

    static const TypeDesc& Type() {
        if constexpr (kRefToClass) {
            return NonNullTypeOf<Bare>();
        } else {
            return TypeOf<Storage>();
        }
    }
    static decltype(auto) Forward(void* p) {
        if constexpr (std::is_same_v<Bare, const char*>) {
            return static_cast<std::string*>(p)->c_str();
        } else if constexpr (kStringLike) {
            return std::string_view(*static_cast<std::string*>(p));
        } else if constexpr (kRefToClass) {
            // Two steps: p is the address of the slot, the slot holds a Bare*, and that leads to
            // the object. The pointer must not be null, which the nonNull descriptor from Type()
            // tells the code that fills the slot.
            return static_cast<A>(**static_cast<Bare**>(p));
        } else if constexpr (kPointer) {
            return static_cast<Bare>(*static_cast<Storage*>(p));
        } else {
            // For a by-value A this is an rvalue, so a std::string parameter is moved out and the
            // slot should serve one call. For const T& the && collapses and the callee gets an
            // ordinary const reference.
            return static_cast<A&&>(*static_cast<Storage*>(p));
        }
    }
};

template <class R>
struct Result {
    using Bare = std::remove_cvref_t<R>;
    static constexpr bool kStringLike =
        std::is_same_v<Bare, std::string_view> || std::is_same_v<Bare, const char*>;
    // Narrower than the test in Param: ReflectAsReference must hold too, by default for
    // non-copyable classes. So const Vector3& is stored as a Vector3 copy, while a reference to a
    // non-copyable class is stored as its address.
    static constexpr bool kRefToClass =
        std::is_reference_v<R> && kIsRegisteredClass<Bare> && ReflectAsReference<Bare>::value;
    static constexpr bool kPointer = std::is_pointer_v<Bare> && !kStringLike;
    using Storage = std::conditional_t<
        std::is_void_v<R>, void,
        std::conditional_t<
            kStringLike, std::string,
            std::conditional_t<
                kRefToClass, Bare*,
                std::conditional_t<kPointer, std::remove_cv_t<std::remove_pointer_t<Bare>>*, Bare>>>>;

    static const TypeDesc& Type() { return TypeOf<Storage>(); }

    // out is unconstructed memory that fits Storage; placement new starts the object's life there
    // and the caller has to destroy it later. The call arrives as a callable so that a void
    // function can run without touching out.
    template <class F>
    static void Store(void* out, F&& call) {
        if constexpr (std::is_void_v<R>) {
            (void)out;
            call();
        } else if constexpr (std::is_same_v<Bare, const char*>) {
            const char* s = call();
            // Building a std::string from a null pointer is undefined, so null becomes an empty
            // string.
            new (out) std::string(s ? s : "");
        } else if constexpr (kStringLike) {
            new (out) std::string(call());
        } else if constexpr (kRefToClass) {
            // Stores the address of the referenced object, without ownership, so the object must
            // outlive the slot's use. It relies on the callers' lambdas returning decltype(auto),
            // which preserves the reference.
            new (out) Storage(const_cast<Storage>(&call()));
        } else if constexpr (kPointer) {
            new (out) Storage(const_cast<Storage>(call()));
        } else {
            new (out) Storage(call());
        }
    }
};

// A setter's value parameter: the property's storage (a copy, or T* for reference classes).
template <class V>
struct SetterParam {
    using R = Result<V>;
    using Bare = typename R::Bare;
    using Storage = typename R::Storage;
    // Follows Result, not Param, because a property has one slot layout for reading and writing.
    // For a const Vector3& setter the slot holds the Vector3 itself, where Param would expect a
    // Vector3*. A by-value V is moved out of the slot.
    static decltype(auto) Forward(void* p) {
        if constexpr (std::is_same_v<Bare, const char*>) {
            return static_cast<std::string*>(p)->c_str();
        } else if constexpr (R::kStringLike) {
            return std::string_view(*static_cast<std::string*>(p));
        } else if constexpr (R::kRefToClass) {
            return static_cast<V>(**static_cast<Bare**>(p));
        } else if constexpr (R::kPointer) {
            return static_cast<Bare>(*static_cast<Storage*>(p));
        } else {
            return static_cast<V&&>(*static_cast<Storage*>(p));
        }
    }
};

template <class F>
void StoreFn(MemberStorage& storage, F fn) {
    // The bytes are copied raw, so F must fit and be trivially copyable. Member function pointers
    // are often larger than a data pointer, and AccessorThunks loads a getter and a setter from
    // one block.
    static_assert(sizeof(F) <= sizeof(storage.bytes) && std::is_trivially_copyable_v<F>);
    std::memcpy(storage.bytes, &fn, sizeof(F));
}
// F must be the very type given to StoreFn: the bytes carry no tag to check against.
template <class F>
F LoadFn(const MemberStorage& storage) {
    F fn;
    std::memcpy(&fn, storage.bytes, sizeof(F));
    return fn;
}

// Member function R (C::*)(A...) [const] [noexcept] called on a T.
template <class T, class C, class Fn, class R, class... A>
struct MemberCall {
    static void Invoke(const MemberStorage& s, void* self, void* const* args, void* out) {
        // The cast goes by way of T because self is the address of a T; if C is a base at an
        // offset, the second cast applies it, which a direct cast from void* would skip.
        Call(LoadFn<Fn>(s), static_cast<C*>(static_cast<T*>(self)), args, out,
             std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static void Call(Fn fn, C* obj, void* const* args, void* out, std::index_sequence<I...>) {
        (void)args;
        // Each index pairs one parameter type with one slot: a function of (float, float) is
        // called with Forward(args[0]) and Forward(args[1]). Without parameters the pack is empty
        // and args is not read.
        Result<R>::Store(out, [&]() -> decltype(auto) { return (obj->*fn)(Param<A>::Forward(args[I])...); });
    }
};

// Free function R (*)(A...): a static function (self ignored).
template <class Fn, class R, class... A>
struct StaticCall {
    static void Invoke(const MemberStorage& s, void*, void* const* args, void* out) {
        Call(LoadFn<Fn>(s), args, out, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static void Call(Fn fn, void* const* args, void* out, std::index_sequence<I...>) {
        (void)args;
        Result<R>::Store(out, [&]() -> decltype(auto) { return fn(Param<A>::Forward(args[I])...); });
    }
};

// Free function R (*)(S self, A...) used as a method of T (S is T&, const T& or T*).
template <class T, class Fn, class S, class R, class... A>
struct ExtensionCall {
    static void Invoke(const MemberStorage& s, void* self, void* const* args, void* out) {
        Call(LoadFn<Fn>(s), static_cast<T*>(self), args, out, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static void Call(Fn fn, T* obj, void* const* args, void* out, std::index_sequence<I...>) {
        (void)args;
        // Passes the object in the form S asks for; self has to be non-null when S is a reference,
        // as it is dereferenced.
        if constexpr (std::is_pointer_v<S>) {
            Result<R>::Store(out, [&]() -> decltype(auto) { return fn(obj, Param<A>::Forward(args[I])...); });
        } else {
            Result<R>::Store(out,
                             [&]() -> decltype(auto) { return fn(*obj, Param<A>::Forward(args[I])...); });
        }
    }
};

// Constructor T(A...): a value in place, or a shared instance.
template <class T, bool kShared, class... A>
struct ConstructCall {
    static void Invoke(const MemberStorage&, void*, void* const* args, void* out) {
        Call(args, out, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static void Call(void* const* args, void* out, std::index_sequence<I...>) {
        (void)args;
        // What out must have room for depends on kShared: a std::shared_ptr<T>, which then owns
        // the new object, or the T itself.
        if constexpr (kShared) {
            new (out) std::shared_ptr<T>(std::make_shared<T>(Param<A>::Forward(args[I])...));
        } else {
            new (out) T(Param<A>::Forward(args[I])...);
        }
    }
};

// Data member M C::* of a T.
template <class T, class C, class M>
struct FieldThunks {
    using Ptr = M C::*;
    using V = std::remove_cv_t<M>;
    static void* Address(const MemberStorage& s, void* self) {
        return const_cast<V*>(&(static_cast<C*>(static_cast<T*>(self))->*LoadFn<Ptr>(s)));
    }
    static void Get(const MemberStorage& s, void* self, void* out) {
        new (out) V(*static_cast<const V*>(Address(s, self)));
    }
    // Assigns to the member that already exists, whereas Get constructs into raw memory; value
    // itself is left unchanged.
    static void Set(const MemberStorage& s, void* self, void* value) {
        *static_cast<V*>(Address(s, self)) = *static_cast<const V*>(value);
    }
};

// Static variable M*.
template <class M>
struct StaticFieldThunks {
    using V = std::remove_cv_t<M>;
    static void* Address(const MemberStorage& s, void*) { return const_cast<V*>(LoadFn<M*>(s)); }
    static void Get(const MemberStorage& s, void* self, void* out) {
        new (out) V(*static_cast<const V*>(Address(s, self)));
    }
    static void Set(const MemberStorage& s, void* self, void* value) {
        *static_cast<V*>(Address(s, self)) = *static_cast<const V*>(value);
    }
};

// Getters: R (C::*)() [const] [noexcept], R (*)(const T&) / R (*)(T&) (instance), R (*)() (static).
template <class T, class G>
struct Getter;
// Both primary templates stay undefined, so an accessor whose signature fits no specialisation
// fails to compile. That includes setters that return something, since the specialisations below
// accept void.
template <class T, class G>
struct Setter;

// const and noexcept are part of a function's type, so each combination needs its own
// specialisations; a getter such as float f() const matches the const expansion alone.
#define TESSARY_REFLECT_GETTER(QUALS)                                                     \
    template <class T, class C, class R>                                                  \
    struct Getter<T, R (C::*)() QUALS> {                                                  \
        using Result = R;                                                                 \
        static decltype(auto) Call(R (C::*g)() QUALS, void* self) {                       \
            return (static_cast<C*>(static_cast<T*>(self))->*g)();                        \
        }                                                                                 \
    };                                                                                    \
    template <class T, class C, class V>                                                  \
    struct Setter<T, void (C::*)(V) QUALS> {                                              \
        using Value = V;                                                                  \
        static void Call(void (C::*s)(V) QUALS, void* self, void* value) {                \
            (static_cast<C*>(static_cast<T*>(self))->*s)(SetterParam<V>::Forward(value)); \
        }                                                                                 \
    };
TESSARY_REFLECT_GETTER()
TESSARY_REFLECT_GETTER(const)
TESSARY_REFLECT_GETTER(noexcept)
TESSARY_REFLECT_GETTER(const noexcept)
#undef TESSARY_REFLECT_GETTER

template <class T, class R, class S>
requires std::is_same_v<std::remove_cvref_t<S>, T>
struct Getter<T, R (*)(S)> {
    using Result = R;
    static decltype(auto) Call(R (*g)(S), void* self) { return g(*static_cast<T*>(self)); }
};
template <class T, class R>
struct Getter<T, R (*)()> {
    using Result = R;
    static decltype(auto) Call(R (*g)(), void*) { return g(); }
};
template <class T, class S, class V>
requires std::is_same_v<std::remove_cvref_t<S>, T>
struct Setter<T, void (*)(S, V)> {
    using Value = V;
    static void Call(void (*s)(S, V), void* self, void* value) {
        s(*static_cast<T*>(self), SetterParam<V>::Forward(value));
    }
};
template <class T, class V>
struct Setter<T, void (*)(V)> {
    using Value = V;
    // A free setter with one parameter is taken as static: the parameter is the value and self is
    // ignored.
    static void Call(void (*s)(V), void*, void* value) { s(SetterParam<V>::Forward(value)); }
};

template <class T, class G, class S>
struct AccessorThunks {
    struct Pair {
        G getter;
        S setter;
    };
    using R = typename Getter<T, G>::Result;
    static void Get(const MemberStorage& s, void* self, void* out) {
        const Pair p = LoadFn<Pair>(s);
        Result<R>::Store(out, [&]() -> decltype(auto) { return Getter<T, G>::Call(p.getter, self); });
    }
    static void Set(const MemberStorage& s, void* self, void* value) {
        // A read-only property has std::nullptr_t as S, for which no Setter exists; the branch is
        // dropped at compile time and Set does nothing.
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            const Pair p = LoadFn<Pair>(s);
            Setter<T, S>::Call(p.setter, self, value);
        }
    }
};

}  // namespace tessary::reflect_detail
