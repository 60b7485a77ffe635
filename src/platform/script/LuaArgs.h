#pragma once
// Type-erased argument lists for calls from C++ into scripts: each argument is its TypeDesc and a
// pointer to it, so the pushing code is written once for every signature.
#include <array>
#include <string_view>
#include <type_traits>

#include "platform/reflect/TypeDesc.h"

namespace tessary::script_detail {

struct LuaArg {
    const TypeDesc* type;
    const void* value;
};

// String literals travel as string_view; everything else as itself.
template <class A>
decltype(auto) AsArg(const A& a) {
    if constexpr (std::is_array_v<A>) {
        return std::string_view(a);
    } else {
        return (a);
    }
}

template <class... B>
std::array<LuaArg, sizeof...(B)> PackArgs(const B&... b) {
    return {LuaArg{&TypeOf<B>(), &b}...};
}

}  // namespace tessary::script_detail
