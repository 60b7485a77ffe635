#include "platform/fsm/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tessary {

std::string ShortClassName(const std::type_info& type) { return ShortClassName(type.name()); }

std::string ShortClassName(const char* mangledName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : mangledName;
    // Cut after the last "::" that is not inside template arguments or a
    // function signature (local classes demangle as "Scope()::Name").
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<' || c == '(') {
            ++depth;
        } else if (c == '>' || c == ')') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return full.substr(start);
}

}  // namespace tessary
