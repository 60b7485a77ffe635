/*
 * Stores and owns one type-erased value. Small trivial values sit in the object's own buffer and
 * others in an aligned heap block; Allocate picks the place and Free gives it back. A value is
 * constructed first and type_ is set only afterwards, so Reset never destroys a half-built one.
 * Copying builds a new value and then moves it in.
 */
#include "platform/reflect/Variant.h"

#include <cstring>

namespace tessary {

Variant::Variant(const TypeDesc& type) {
    void* at = Allocate(type);
    if (type.construct) {
        try {
            type.construct(at);
        } catch (...) {
            // The destructor does not run for a constructor that throws, so the storage has to be
            // given back here.
            Free();
            throw;
        }
    } else {
        std::memset(at, 0, type.size);
    }
    type_ = &type;
    data_ = at;
}

Variant::Variant(const Variant& other) {
    if (!other.type_) return;
    const TypeDesc& type = *other.type_;
    *this = Build(type, [&](void* at) { type.copyConstruct(at, other.data_); });
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // The copy is made before *this changes, so a throwing copy leaves the old value in place.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant::Variant(Variant&& other) noexcept { *this = std::move(other); }

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this == &other) return *this;
    Reset();
    if (!other.type_) return *this;
    if (other.IsInline()) {
        const TypeDesc& type = *other.type_;
        void* at = Allocate(type);
        // An inline value lives inside other, so its bytes must be copied; only a heap block can
        // change hands by pointer.
        std::memcpy(at, other.data_, type.size);
        type_ = &type;
        data_ = at;
        other.Reset();
    } else {
        type_ = other.type_;
        data_ = other.data_;
        heap_ = other.heap_;
        heapAlign_ = other.heapAlign_;
        other.type_ = nullptr;
        other.data_ = nullptr;
        other.heap_ = nullptr;
    }
    return *this;
}

void Variant::Reset() {
    if (type_ && type_->destroy && !type_->trivial) type_->destroy(data_);
    type_ = nullptr;
    Free();
}

void* Variant::Allocate(const TypeDesc& type) {
    // Only trivial values live inline, so moving an inline value is a byte copy that cannot throw.
    if (type.trivial && type.size <= sizeof inline_ && type.align <= alignof(std::max_align_t)) {
        data_ = inline_;
        return inline_;
    }
    heapAlign_ = type.align;
    heap_ = ::operator new(type.size, std::align_val_t(type.align));
    data_ = heap_;
    return heap_;
}

void Variant::Free() {
    if (heap_) ::operator delete(heap_, std::align_val_t(heapAlign_));
    heap_ = nullptr;
    data_ = nullptr;
}

}  // namespace tessary
