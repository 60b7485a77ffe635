/*
 * Joins two strings, reserving the summed length first so that neither append has to grow the
 * result, and offers the join to scripts.
 */
#include "script/StringEx.h"

namespace tessary {

std::string StringEx::Append(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
}

void StringEx::Reflect(ClassBuilder<StringEx>& c) {
    c.Doc("String helpers.");
    c.StaticMethod(
         "Append", +[](const std::string& a, const std::string& b) { return Append(a, b); })
        .Args({"a", "b"})
        .Doc("a followed by b");
}

}  // namespace tessary
