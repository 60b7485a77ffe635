#pragma once
// BoundedRegex: a compiled pattern for text that other players write (chat lines, notices).
//
// Matching works on bytes (UTF-8 passes through: every delimiter of the text patterns is ASCII, so
// a group never splits a character) and is capped by a match limit and a depth limit, so a pattern
// that backtracks can never stall a frame: a search that reaches a cap reports Error instead of a
// result. Groups are byte ranges of the subject; an unset group has start npos.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;

namespace tessary {

class BoundedRegex {
public:
    struct Options {
        bool dotAll = false;    // a dot also matches a line break
        bool caseless = false;  // ASCII letters match in either case
    };
    enum class Result { Match, NoMatch, Error };
    struct Group {
        std::size_t start = std::string_view::npos;
        std::size_t end = std::string_view::npos;
        bool set() const { return start != std::string_view::npos; }
    };

    static constexpr unsigned kMatchLimit = 1000000;
    static constexpr unsigned kDepthLimit = 10000;

    // An invalid pattern is a programming error: it is logged and every search reports Error.
    BoundedRegex(std::string_view pattern, Options options);
    ~BoundedRegex();
    BoundedRegex(const BoundedRegex&) = delete;
    BoundedRegex& operator=(const BoundedRegex&) = delete;

    const std::string& pattern() const { return pattern_; }

    // Searches subject from offset (only at offset when anchored). groups()[0] is the whole match.
    Result Match(std::string_view subject, std::size_t offset, bool anchored);
    const std::vector<Group>& groups() const { return groups_; }
    // The text of group i of the last match (empty when unset).
    std::string_view GroupText(std::string_view subject, std::size_t i) const;
    // What the last Error was (a cap reached, or the engine's message).
    const std::string& lastError() const { return lastError_; }

private:
    std::string pattern_;
    pcre2_real_code_8* code_ = nullptr;
    pcre2_real_match_data_8* data_ = nullptr;
    pcre2_real_match_context_8* context_ = nullptr;
    std::vector<Group> groups_;
    std::string lastError_;
};

}  // namespace tessary
