#pragma once
// StringExtensions::Format: composite formats ("{0}" .. "{5}", "{{" for a brace) built in one shared
// builder (512 characters reserved), emptied before each use. Main thread only.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class StringExtensions {
public:
    template <class A1>
    static std::string Format(std::string_view format, const A1& a1) {
        return FormatArgs(format, fmt::make_format_args(a1));
    }
    template <class A1, class A2>
    static std::string Format(std::string_view format, const A1& a1, const A2& a2) {
        return FormatArgs(format, fmt::make_format_args(a1, a2));
    }
    template <class A1, class A2, class A3>
    static std::string Format(std::string_view format, const A1& a1, const A2& a2, const A3& a3) {
        return FormatArgs(format, fmt::make_format_args(a1, a2, a3));
    }
    template <class A1, class A2, class A3, class A4>
    static std::string Format(std::string_view format, const A1& a1, const A2& a2, const A3& a3,
                              const A4& a4) {
        return FormatArgs(format, fmt::make_format_args(a1, a2, a3, a4));
    }
    template <class A1, class A2, class A3, class A4, class A5>
    static std::string Format(std::string_view format, const A1& a1, const A2& a2, const A3& a3, const A4& a4,
                              const A5& a5) {
        return FormatArgs(format, fmt::make_format_args(a1, a2, a3, a4, a5));
    }
    template <class A1, class A2, class A3, class A4, class A5, class A6>
    static std::string Format(std::string_view format, const A1& a1, const A2& a2, const A3& a3, const A4& a4,
                              const A5& a5, const A6& a6) {
        return FormatArgs(format, fmt::make_format_args(a1, a2, a3, a4, a5, a6));
    }

    // The shared builder (its capacity shows it is reused).
    static const std::string& Builder();

    // A format that does not match its arguments throws fmt::format_error.
    static std::string FormatArgs(std::string_view format, fmt::format_args args);

    static void Reflect(ClassBuilder<StringExtensions>& c);
};

}  // namespace tessary
