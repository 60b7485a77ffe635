// Rich-text tags from untrusted text (chat lines, notices): the tag parser and the text
// generator built on it must accept any bytes, stay linear and keep their invariants.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text/RichTextParser.h"
#include "platform/text/TestFont.h"
#include "platform/text/TextGenerator.h"
#include "platform/text/Utf8.h"

namespace {

using namespace tessary;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Placement and nesting are checked in one walk. Comparing each start with the previous end forces
// the list to be sorted and free of overlap. Depth is kept per type, so a closing tag can't come
// before its opening one, while two different types may cross without tripping anything here.
void CheckTags(const std::u32string& text, const std::vector<RichTextTag>& tags) {
    // Indexed by the numeric value of the tag type, so a type numbered above 5 needs a longer
    // array.
    std::array<int, 6> depth{};
    std::size_t previousEnd = 0;
    for (const RichTextTag& tag : tags) {
        // Must come before the next check, which reads the text at these positions.
        Check(tag.start >= previousEnd && tag.length >= 2 && tag.end() <= text.size());
        Check(text[tag.start] == U'<' && text[tag.end() - 1] == U'>');
        previousEnd = tag.end();
        int& d = depth[static_cast<std::size_t>(tag.type)];
        // A Quad has no closing partner, so it is held to the placement rules but left out of the
        // balance.
        if (tag.type == RichTextTagType::Quad) continue;
        d += tag.closing ? -1 : 1;
        Check(d >= 0);
    }
    for (std::size_t k = 0; k < depth.size(); ++k) {
        if (k != static_cast<std::size_t>(RichTextTagType::Quad)) Check(depth[k] == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Four bytes exactly is accepted and means empty text; the upper limit is 65536 bytes, header
    // included.
    if (size < 4 || size > 1 << 16) return 0;
    // The first four bytes choose the layout; the rest is the text.
    const std::uint8_t mode = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 4), size - 4);

    const std::u32string text = Utf8::Decode(input);
    const std::vector<RichTextTag> tags = RichTextParser::Parse(text);
    CheckTags(text, tags);

    static const auto font = std::make_shared<TestFont>(10);
    TextGenerationSettings settings;
    settings.font = font;
    // Gives 1 to 40: a byte of 39 yields 40, and 40 wraps to 1.
    settings.fontSize = 1 + data[1] % 40;
    settings.generationExtents = Vector2(static_cast<float>(data[2]), static_cast<float>(data[3]));
    settings.horizontalOverflow = (mode & 1) ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
    settings.verticalOverflow = (mode & 2) ? VerticalWrapMode::Overflow : VerticalWrapMode::Truncate;
    settings.resizeTextForBestFit = (mode & 4) != 0;
    settings.richText = (mode & 8) == 0;
    // The top four bits give 0 to 15, folded into nine anchors. Bit 7 also selects the line
    // spacing below, so 0x80 means anchor 8 with half spacing, and 0x90 means anchor 0 with half
    // spacing.
    settings.textAnchor = static_cast<TextAnchor>((mode >> 4) % 9);
    settings.lineSpacing = (mode & 0x80) ? 0.5f : 1.0f;

    TextGenerator generator;
    Check(generator.Populate(input, settings));
    // Counted in decoded code points, not bytes, and tag characters count too, whether or not rich
    // text is on.
    Check(generator.characterCount() == static_cast<int>(text.size()));
    Check(generator.vertexCount() % 4 == 0 && generator.vertexCount() <= 4 * generator.characterCount());
    Check(generator.characterCountVisible() <= generator.characterCount());
    // The extra one lets empty text still report a line.
    Check(generator.lineCount() <= generator.characterCount() + 1);
    return 0;
}
