/*
 * Wraps a PCRE2 pattern that is compiled once and searched many times. The constructor allocates
 * the match data and limits, and Match reuses them, overwriting groups_ on each call. Results
 * therefore belong to the latest search, and one object must not be searched from two threads at
 * once.
 */
#include "ui/text/BoundedRegex.h"

// Must precede the include: it maps the unsuffixed PCRE2 names to the 8-bit functions and types
// that the header forward-declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>

#include "platform/log/Log.h"

namespace tessary {
namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    return n < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<const char*>(buffer));
}

}  // namespace

BoundedRegex::BoundedRegex(std::string_view pattern, Options options) : pattern_(pattern) {
    std::uint32_t flags = 0;
    if (options.dotAll) flags |= PCRE2_DOTALL;
    if (options.caseless) flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE at = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), flags, &error, &at,
                          nullptr);
    if (!code_) {
        // The three pointers stay null after this return. Match tests code_, and the PCRE2 free
        // functions accept null, so the destructor still works.
        Log::ErrorF("BoundedRegex: cannot compile {0} at {1}: {2}", pattern_, at, ErrorText(error));
        return;
    }
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    context_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    std::uint32_t count = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    // One slot more than the captures, for the whole match: (a)(b) gives 3.
    groups_.resize(count + 1);
}

BoundedRegex::~BoundedRegex() {
    pcre2_match_context_free(context_);
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
}

BoundedRegex::Result BoundedRegex::Match(std::string_view subject, std::size_t offset, bool anchored) {
    // Cleared first, so a failed search leaves no groups from an earlier one.
    for (Group& g : groups_) g = Group{};
    if (!code_) {
        lastError_ = "the pattern did not compile";
        return Result::Error;
    }
    // An offset equal to the size is allowed, since an empty match can lie at the end.
    if (offset > subject.size()) return Result::NoMatch;
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset,
                               anchored ? PCRE2_ANCHORED : 0, data_, context_);
    if (rc == PCRE2_ERROR_NOMATCH) return Result::NoMatch;
    if (rc < 0) {
        lastError_ = ErrorText(rc);
        return Result::Error;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
    const std::size_t pairs = std::min<std::size_t>(groups_.size(), pcre2_get_ovector_count(data_));
    for (std::size_t i = 0; i < pairs; ++i) {
        // A group that took no part stays unset: (a)|(b) on "b" leaves group 1 unset and sets
        // group 2 to 0..1.
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        groups_[i] = Group{ovector[2 * i], ovector[2 * i + 1]};
    }
    return Result::Match;
}

std::string_view BoundedRegex::GroupText(std::string_view subject, std::size_t i) const {
    if (i >= groups_.size() || !groups_[i].set()) return {};
    // Needs the same subject that Match was given, because groups hold only offsets: 2..5 becomes
    // substr(2, 3).
    return subject.substr(groups_[i].start, groups_[i].end - groups_[i].start);
}

}  // namespace tessary
