#pragma once
// LuaFunction: a script function held by native code (a component field, a callback slot).
//
//   view.onItemUpdate = function(view, index) ... end      -- a script stores it
//   onItemUpdate.Call(this, index);                         // native code calls it
//   int n = onItemUpdate.Call<int>(a, b).value_or(0);        // with a typed result
//
// Copies share one reference. Release() drops it for every copy: afterwards calls do nothing (and
// debug builds log a warning). An empty or released function is skipped by Call. Errors inside the
// function are caught at the call, logged with the Lua traceback, and the call reports failure.
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/reflect/TypeDesc.h"
#include "platform/script/LuaArgs.h"
#include "platform/script/LuaRef.h"

namespace tessary {

class LuaFunction {
public:
    LuaFunction() = default;
    explicit LuaFunction(std::shared_ptr<script_detail::LuaRef> ref) : ref_(std::move(ref)) {}

    // Set, not released, and its environment still open.
    bool IsValid() const { return ref_ && ref_->state(); }
    explicit operator bool() const { return IsValid(); }
    bool released() const { return ref_ && ref_->released(); }
    void Release() {
        if (ref_) ref_->Release();
    }

    // Call(args...) -> bool (true when the function ran without error);
    // Call<R>(args...) -> std::optional<R> (empty on error or when the result does not convert).
    template <class R = void, class... A>
    auto Call(const A&... args) const {
        return CallPacked<R>(script_detail::AsArg(args)...);
    }

    // The same function (both copies of one reference).
    friend bool operator==(const LuaFunction& a, const LuaFunction& b) { return a.ref_ == b.ref_; }

    const std::shared_ptr<script_detail::LuaRef>& ref() const { return ref_; }

    // Type-erased call: result may be null (results ignored).
    bool CallErased(const script_detail::LuaArg* args, int count, const TypeDesc* resultType,
                    void* result) const;

private:
    template <class R, class... B>
    auto CallPacked(const B&... b) const {
        const auto packed = script_detail::PackArgs(b...);
        if constexpr (std::is_void_v<R>) {
            return CallErased(packed.data(), static_cast<int>(packed.size()), nullptr, nullptr);
        } else {
            std::optional<R> out;
            R value{};
            if (CallErased(packed.data(), static_cast<int>(packed.size()), &TypeOf<R>(), &value)) {
                out = std::move(value);
            }
            return out;
        }
    }

    std::shared_ptr<script_detail::LuaRef> ref_;
};

template <>
struct ReflectTypeCustom<LuaFunction> {
    static constexpr bool kDefined = true;
    static TypeDesc Make() {
        TypeDesc d = reflect_detail::Basic<LuaFunction>(TypeKind::LuaFunction);
        d.equal = nullptr;
        return d;
    }
};

}  // namespace tessary
