#pragma once
// StringEx: small string helpers for the bridge code.
#include <string>
#include <string_view>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class StringEx {
public:
    // a followed by b, in one allocation.
    static std::string Append(std::string_view a, std::string_view b);

    static void Reflect(ClassBuilder<StringEx>& c);
};

}  // namespace tessary
