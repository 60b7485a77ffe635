/*
 * Scans a text for link tags, copies everything else through unchanged and writes each link as a
 * coloured run, then works out which mesh vertices each run will cover. Convert drives it: a plain
 * scan for "<word=" picks candidates, the shared regex decides, and ParseLinkColor supplies the
 * colour of the run. The spans gathered on the way are byte offsets into the output, so
 * AssignVertexRanges runs last, when the output no longer changes. The regex and the last error
 * text live in function-local statics and are shared between calls.
 */
#include "ui/text/HrefConversion.h"

#include <cstring>

#include "platform/settings/Settings.h"
#include "platform/text/RichTextParser.h"
#include "platform/text/TextChars.h"
#include "platform/text/Utf8.h"
#include "ui/text/BoundedRegex.h"

namespace tessary {
namespace {

// Group numbers of kLinkPattern.
constexpr std::size_t kWord = 1, kId = 2, kName = 4, kText = 8, kColor = 10;

// The object keeps the groups of its latest match, so Convert has to read what it needs from one
// match before it asks for the next.
BoundedRegex& LinkRegex() {
    static BoundedRegex regex(HrefConversion::kLinkPattern, {.dotAll = true});
    return regex;
}

std::string& PatternError() {
    static std::string error;
    return error;
}

// Must accept the same bytes as the first group of kLinkPattern, or the scan in Convert would pass
// over tags that the pattern takes.
bool IsWordByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The second "|" field of the colour group ("|FF8000" -> "FF8000"), or empty.
std::string_view SecondField(std::string_view group) {
    // The group starts with a bar, so its first field is empty. "|FF8000|2" also gives "FF8000";
    // without a second bar the npos length takes the whole rest.
    const std::size_t bar = group.find('|');
    if (bar == std::string_view::npos) return {};
    std::string_view rest = group.substr(bar + 1);
    return rest.substr(0, rest.find('|'));
}

// Where a link's text lies in the output (bytes), and where its record is.
struct LinkSpan {
    std::size_t textStart = 0;
    std::size_t textEnd = 0;
};

// Vertex indices of the spans' ends: a walk over the output's code points that counts the ones the
// text generator draws (4 vertices each).
void AssignVertexRanges(const std::string& output, bool richText, const std::vector<LinkSpan>& spans,
                        std::vector<HrefInfo>& links) {
    if (spans.empty()) return;
    const std::u32string text = Utf8::Decode(output);
    std::vector<RichTextTag> tags;
    if (richText) RichTextParser::Parse(text, tags);
    // Byte offsets -> code point indices, in order (every offset sits next to an ASCII byte, so
    // counting segment by segment gives what decoding the whole text gives).
    std::vector<std::size_t> marks;
    // Two marks per span, start then end, so mark m belongs to links[m / 2]. This needs spans and
    // links to have the same length and to be in output order.
    marks.reserve(spans.size() * 2);
    std::size_t bytes = 0, points = 0;
    for (const LinkSpan& s : spans) {
        for (std::size_t at : {s.textStart, s.textEnd}) {
            points += Utf8::CodePointCount(std::string_view(output).substr(bytes, at - bytes));
            bytes = at;
            marks.push_back(points);
        }
    }
    std::size_t tag = 0, mark = 0;
    int visible = 0;
    // In "Hi <color=#0000FF>ok</color>" with rich text on, H and i make visible 2 at the link's
    // start, and o and k make it 4 at its end: the range is 8 to 16. With rich text off the 15
    // characters of the opening tag count too, and the start is 68.
    for (std::size_t i = 0; i <= text.size() && mark < marks.size(); ++i) {
        // Marks are settled before the code point at i is counted, which makes the end exclusive.
        // A link with empty text has two equal marks, and this loop gives both the same index.
        while (mark < marks.size() && marks[mark] == i) {
            HrefInfo& link = links[mark / 2];
            (mark % 2 == 0 ? link.startIndex : link.endIndex) = 4 * visible;
            ++mark;
        }
        if (i == text.size()) break;
        while (tag < tags.size() && tags[tag].end() <= i) ++tag;
        // The tag cursor only moves forward, so the tags have to be in text order.
        const bool inTag = tag < tags.size() && tags[tag].start <= i;
        if (inTag) {
            if (tags[tag].type == RichTextTagType::Quad && tags[tag].start == i) ++visible;
            continue;
        }
        const char32_t c = text[i];
        if (c == U'\n' || TextChars::IsWhitespace(c) || TextChars::IsInvisibleControl(c)) continue;
        ++visible;
    }
}

void AppendColored(std::string& out, const std::string& hex, std::string_view content) {
    out += "<color=#";
    out += hex;
    out += '>';
    out += content;
    out += "</color>";
}

}  // namespace

Color HrefConversion::ParseLinkColor(std::string_view text, const Color& textColor) {
    if (text.empty()) return Color(0, 0, 1, 1);
    Color c;
    if (ColorUtility::TryParseHtmlString(text, c)) return c;
    // The second try supplies the "#", which the colour field of a tag cannot contain: the pattern
    // allows only digits and letters there.
    if (ColorUtility::TryParseHtmlString("#" + std::string(text), c)) return c;
    return textColor;
}

std::size_t HrefConversion::MaxLengthSetting() {
    const std::int64_t v = Settings::Current().GetInt(kMaxLengthKey, static_cast<std::int64_t>(kDefaultMaxLength));
    return v > 0 ? static_cast<std::size_t>(v) : kDefaultMaxLength;
}

const std::string& HrefConversion::LastPatternError() { return PatternError(); }

HrefConversion::Outcome HrefConversion::Convert(std::string_view raw, const Color& textColor, bool richText,
                                                std::size_t maxLength, std::string& output,
                                                std::vector<HrefInfo>& links) {
    // raw must not be a view into output, which is emptied here before raw is read.
    links.clear();
    output.clear();
    // Drops the links found so far as well, so a search that fails halfway leaves no records with
    // ranges for a text that is not shown.
    const auto plain = [&](Outcome why) {
        links.clear();
        output.assign(raw);
        return why;
    };
    if (raw.size() > maxLength) return plain(Outcome::TooLong);

    BoundedRegex& regex = LinkRegex();
    std::vector<LinkSpan> spans;
    std::size_t copied = 0;  // the read position: raw bytes before it are in output
    std::size_t pos = 0;     // where the search goes on
    while (pos < raw.size()) {
        const std::size_t s = raw.find('<', pos);
        if (s == std::string_view::npos) break;
        std::size_t j = s + 1;
        while (j < raw.size() && IsWordByte(raw[j])) ++j;
        if (j == s + 1 || j >= raw.size() || raw[j] != '=') {
            pos = s + 1;
            continue;
        }
        // Every match starting here ends with the first "/>" after at least one byte of the id;
        // without one no later tag can match either.
        const std::size_t close = raw.find("/>", j + 2);
        if (close == std::string_view::npos) break;
        // The window begins where raw begins, so the group offsets of a match are valid in raw
        // too.
        const std::string_view window = raw.substr(0, close + 2);
        const BoundedRegex::Result r = regex.Match(window, s, true);
        if (r == BoundedRegex::Result::Error) {
            PatternError() = regex.lastError();
            return plain(Outcome::PatternFailed);
        }
        if (r == BoundedRegex::Result::NoMatch) {
            pos = s + 1;
            continue;
        }
        const std::size_t end = regex.groups()[0].end;
        pos = end;
        // Only pos has moved on, not copied, so the tag goes out as typed with the next append.
        if (regex.GroupText(window, kWord) != "href") continue;

        HrefInfo link;
        link.id = std::string(regex.GroupText(window, kId));
        const bool hasName = regex.groups()[kName].set();
        link.name = std::string(regex.GroupText(window, kName));
        // A link without a name gets no text: "<href=1|2##ok/>" gives the id "1" and an empty run.
        link.url = hasName ? std::string(regex.GroupText(window, kText)) : std::string();
        const std::string_view colorText =
            regex.groups()[kColor].set() ? SecondField(regex.GroupText(window, kColor)) : std::string_view();
        link.color = ParseLinkColor(colorText, textColor);
        // The hex form has no alpha; link.color keeps it for the underline vertices.
        const std::string hex = ColorUtility::ToHtmlStringRGB(link.color);

        output.append(raw.substr(copied, s - copied));
        const bool square = link.id.find('S') != std::string::npos;
        const bool round = !square && link.id.find('s') != std::string::npos;
        // The brackets are coloured runs of their own outside the span, so the link's vertex
        // range, and with it the underline and the tap area, leaves them out.
        if (square) AppendColored(output, hex, "[");
        if (round) AppendColored(output, hex, "(");
        output += "<color=#";
        output += hex;
        output += '>';
        LinkSpan span;
        span.textStart = output.size();
        output += link.url;
        span.textEnd = output.size();
        output += "</color>";
        if (square) AppendColored(output, hex, "]");
        if (round) AppendColored(output, hex, ")");
        spans.push_back(span);
        links.push_back(std::move(link));
        copied = end;
    }
    // Copies what follows the last link. Without links copied is still 0 and the output equals
    // raw.
    output.append(raw.substr(copied));
    AssignVertexRanges(output, richText, spans, links);
    return Outcome::Converted;
}

}  // namespace tessary
