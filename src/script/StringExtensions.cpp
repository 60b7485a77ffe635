/*
 * Formats text into one long-lived string and returns a copy of it. The Format templates and the
 * overloads registered for scripts all end in FormatArgs, which empties the shared builder, fills
 * it and copies it out. Because the builder is shared, calls must not overlap.
 */
#include "script/StringExtensions.h"

#include <iterator>

namespace tessary {
namespace {

std::string& SharedBuilder() {
    static std::string builder = [] {
        std::string s;
        s.reserve(512);
        return s;
    }();
    return builder;
}

}  // namespace

const std::string& StringExtensions::Builder() { return SharedBuilder(); }

std::string StringExtensions::FormatArgs(std::string_view format, fmt::format_args args) {
    std::string& builder = SharedBuilder();
    // Clearing drops the text but keeps the buffer for reuse. Neither format nor args may point
    // into Builder(), since that text is gone before they are read.
    builder.clear();
    fmt::vformat_to(std::back_inserter(builder), format, args);
    // Returned by value, so the next call does not change a result already handed out.
    return builder;
}

void StringExtensions::Reflect(ClassBuilder<StringExtensions>& c) {
    using S = const std::string&;
    c.Doc("Composite formats with {0}..{5} placeholders, built in one shared builder.");
    // Script arguments arrive as strings, so a numeric specification such as {0:d} throws
    // fmt::format_error.
    c.StaticMethod(
         "Format", +[](S f, S a1) { return Format(f, a1); })
        .Args({"format", "a1"});
    c.StaticMethod(
         "Format", +[](S f, S a1, S a2) { return Format(f, a1, a2); })
        .Args({"format", "a1", "a2"});
    c.StaticMethod(
         "Format", +[](S f, S a1, S a2, S a3) { return Format(f, a1, a2, a3); })
        .Args({"format", "a1", "a2", "a3"});
    c.StaticMethod(
         "Format", +[](S f, S a1, S a2, S a3, S a4) { return Format(f, a1, a2, a3, a4); })
        .Args({"format", "a1", "a2", "a3", "a4"});
    c.StaticMethod(
         "Format", +[](S f, S a1, S a2, S a3, S a4, S a5) { return Format(f, a1, a2, a3, a4, a5); })
        .Args({"format", "a1", "a2", "a3", "a4", "a5"});
    c.StaticMethod(
         "Format", +[](S f, S a1, S a2, S a3, S a4, S a5, S a6) { return Format(f, a1, a2, a3, a4, a5, a6); })
        .Args({"format", "a1", "a2", "a3", "a4", "a5", "a6"});
}

}  // namespace tessary
