/*
 * Turns one long string into a list of page strings, then puts a chosen page into a text
 * component. CheckText resets the counters, decodes the input and sends each character either to
 * Place, which measures and appends it, or to NewLine, which ends a line and, once the page is
 * full, moves the builder into the page list. ShowPage reads that list, so CheckText has to run
 * first. The list and the builder are static, while the counters belong to the instance.
 */
#include "ui/text/StrictText.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/text/Utf8.h"

namespace tessary {

// Pages past the end of the list use its last entry: with {30, 33}, page 0 gives 30 and page 5
// gives 33. An empty list gives 0, so each line break then closes a page.
int StrictText::LimitFor(int page) const {
    if (clampHeight.empty()) return 0;
    return clampHeight[std::min<std::size_t>(static_cast<std::size_t>(page), clampHeight.size() - 1)];
}

// Old pages are cleared before the font is looked up, so a call that fails for want of a font
// leaves PageCount at 0.
void StrictText::CheckText(std::string_view input) {
    totalWidth = 0.0f;
    line = 0;
    heightFlag = true;
    sb.clear();
    allContent.clear();
    _calculatePage = 0;
    _currentClampHeight = LimitFor(0);
    Text* target = text.TryGet();
    Font* font = target ? target->font().get() : nullptr;
    if (!font) {
        Log::Error("StrictText: no text component with a font to measure with");
        return;
    }
    const float size = static_cast<float>(target->fontSize());
    const FontStyle style = target->fontStyle();
    // Uses the same size and style as the GetCharacterInfo calls below, so the widths read there
    // belong to the glyphs requested here.
    font->RequestCharactersInTexture(input, size, style);

    const std::u32string chars = Utf8::Decode(input);
    bool escaped = false;
    CharacterInfo info;
    for (char32_t c : chars) {
        // Only used in log messages: U+4E2D, for instance, is reported as 45 (0x2D).
        const unsigned code = static_cast<unsigned>(c) & 0xFF;
        if (escaped) {
            escaped = false;
            if (c == U'n') {
                NewLine();
            } else {
                Log::Error(Format("checkError: {0}", code));
            }
        } else if (c == U'\\') {
            escaped = true;
        } else if (c == U'\n') {
            NewLine();
        } else if (font->GetCharacterInfo(c, info, size, style)) {
            Place(c, info.advance);
        } else {
            Log::Error(Format("not handler {0}", code));
        }
    }
    // Text after the last page break becomes a shorter final page. The check avoids an empty page
    // when the input ended exactly on a break.
    if (!sb.empty()) {
        allContent.push_back(sb);
        sb.clear();
    }
}

void StrictText::Place(char32_t c, float advance) {
    // Counts the first line, which no NewLine call opened; later lines are counted by NewLine.
    if (heightFlag) {
        heightFlag = false;
        ++line;
    }
    // With clampWidth 500 and 490 used, an advance of 20 breaks first and the character starts the
    // next line at width 20. A character wider than the whole line is still placed, after a break.
    if (totalWidth + advance > static_cast<float>(clampWidth)) NewLine();
    Utf8::Append(c, sb);
    totalWidth += advance;
}

void StrictText::NewLine() {
    totalWidth = 0.0f;
    sb += '\n';
    ++line;
    // With a limit of 30, the thirtieth break raises line to 31 and closes the page. The count
    // restarts at 1, not 0, because the next page's first line is already open.
    if (line > _currentClampHeight) {
        ++_calculatePage;
        _currentClampHeight = LimitFor(_calculatePage);
        line = 1;
        allContent.push_back(sb);
        sb.clear();
    }
}

void StrictText::ShowPage(int index, Text* target) {
    if (index < 0 || index >= PageCount())
        throw std::out_of_range(Format("index {0} is outside the {1} pages", index, PageCount()));
    if (!target) throw std::out_of_range("target: no text component to show the page in");
    target->SetText(allContent[static_cast<std::size_t>(index)]);
}

void StrictText::OnDestroy() {
    allContent.clear();
    sb.clear();
}

// ---- reflection
void StrictText::Reflect(ClassBuilder<StrictText>& c) {
    c.Doc("Splits a long text into pages of a fixed width and line count.");
    c.Field("clampWidth", &StrictText::clampWidth).Doc("maximum line width in font units");
    c.Field("clampHeight", &StrictText::clampHeight).Doc("lines per page: first, second, every further page");
    c.Field("text", &StrictText::text).Doc("the text whose font, size and style measure the characters");
    c.Field("totalWidth", &StrictText::totalWidth, kUsageScript);
    c.Field("heightFlag", &StrictText::heightFlag, kUsageScript);
    c.Field("line", &StrictText::line, kUsageScript);
    c.Field("_calculatePage", &StrictText::_calculatePage, kUsageScript);
    c.Field("_currentClampHeight", &StrictText::_currentClampHeight, kUsageScript);
    c.StaticField("allContent", &StrictText::allContent).Doc("the pages of the last CheckText");
    c.Method(
         "CheckText", +[](StrictText& t, const std::string& input) { t.CheckText(input); })
        .Args({"input"});
    c.Property("PageCount", &StrictText::PageCount);
    c.Method("ShowPage", &StrictText::ShowPage).Args({"index", "target"});
}

}  // namespace tessary
