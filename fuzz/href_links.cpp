// Link and colour tags from untrusted text (chat lines written by other players): the link
// conversion and the colour-alpha rewrite must accept any bytes, stay linear, and give vertex ranges
// that lie inside what the text generator draws for the converted text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TestFont.h"
#include "platform/text/TextGenerator.h"
#include "ui/text/HrefConversion.h"
#include "ui/text/RichTextAlpha.h"

namespace {

using namespace tessary;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::string output;
    std::vector<HrefInfo> links;
    const auto outcome = HrefConversion::Convert(raw, Color::white(), true, size, output, links);
    Check(outcome != HrefConversion::Outcome::TooLong);
    // Without links nothing is rewritten.
    if (links.empty()) Check(output == raw);
    if (outcome == HrefConversion::Outcome::PatternFailed) Check(output == raw && links.empty());

    // Everything on one unwrapped, untruncated block: the generator draws every visible glyph.
    static TextGenerator generator;
    TextGenerationSettings settings;
    static const std::shared_ptr<Font> font = std::make_shared<TestFont>(10);
    settings.font = font;
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    generator.Populate(output, settings);
    int previousEnd = 0;
    for (const HrefInfo& link : links) {
        Check(link.startIndex % 4 == 0 && link.endIndex % 4 == 0);
        Check(previousEnd <= link.startIndex && link.startIndex <= link.endIndex);
        Check(link.endIndex <= generator.vertexCount());
        previousEnd = link.endIndex;
    }

    std::string faded(raw);
    RichTextAlpha::Rewrite(faded, "7f");
    Check(faded.size() == raw.size());
    Check(!RichTextAlpha::Rewrite(faded, "7f"));
    return 0;
}
