#pragma once
// Variant: one value of any reflected type, owned, with its TypeDesc. The currency of generic field
// access (GetField / SetField) for consumers that are not templates. Types must be copy-constructible
// for a Variant to be copied.
#include <cstddef>
#include <new>
#include <utility>

#include "platform/reflect/TypeDesc.h"

namespace tessary {

class Variant {
public:
    Variant() = default;
    // A default-constructed value of `type` (zeroed when the type has no default constructor).
    explicit Variant(const TypeDesc& type);
    template <class T>
    static Variant From(const T& value) {
        return Build(TypeOf<T>(), [&](void* at) { new (at) T(value); });
    }
    // A value constructed in place by `construct(void* at)`, which must construct exactly one `type`.
    template <class F>
    static Variant Build(const TypeDesc& type, F&& construct) {
        Variant v;
        void* at = v.Allocate(type);
        try {
            construct(at);
        } catch (...) {
            v.Free();
            throw;
        }
        v.type_ = &type;
        v.data_ = at;
        return v;
    }

    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { Reset(); }

    bool empty() const { return type_ == nullptr; }
    const TypeDesc* type() const { return type_; }
    void* data() { return data_; }
    const void* data() const { return data_; }

    // The value when it is exactly a T, else null.
    template <class T>
    T* Get() {
        return type_ == &TypeOf<T>() ? static_cast<T*>(data_) : nullptr;
    }
    template <class T>
    const T* Get() const {
        return type_ == &TypeOf<T>() ? static_cast<const T*>(data_) : nullptr;
    }

    void Reset();

private:
    void* Allocate(const TypeDesc& type);
    void Free();
    bool IsInline() const { return data_ == static_cast<const void*>(inline_); }

    const TypeDesc* type_ = nullptr;
    void* data_ = nullptr;
    void* heap_ = nullptr;
    std::size_t heapAlign_ = 1;
    alignas(alignof(std::max_align_t)) unsigned char inline_[48];
};

}  // namespace tessary
