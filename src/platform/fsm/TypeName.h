#pragma once
// Readable class names for logs and lookups: the demangled name without its
// namespaces or enclosing scopes ("tessary::FsmGetRemoteConfig" -> "FsmGetRemoteConfig").
#include <string>
#include <typeinfo>

namespace tessary {

std::string ShortClassName(const std::type_info& type);
// Same, from a mangled name as given by type_info::name() or type_index::name().
std::string ShortClassName(const char* mangledName);

template <class T>
std::string ShortClassName() {
    return ShortClassName(typeid(T));
}

}  // namespace tessary
