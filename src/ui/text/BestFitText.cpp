/*
 * Searches for the font size itself, then builds the mesh from the same generator and settings.
 * The size and line count it ends with are kept for readers.
 */
#include "ui/text/BestFitText.h"

#include <algorithm>

#include "platform/reflect/ClassBuilder.h"
#include "platform/text/Utf8.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

void BestFitText::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    // Without a font the mesh stays empty, and fittedFontSize_ and VisibleLines keep their earlier
    // values.
    if (!font()) return;
    const RectTransform* rt = rectTransform();
    TextGenerationSettings s = GetGenerationSettings(rt ? rt->rect().size() : Vector2::zero());
    const bool fit = s.resizeTextForBestFit;
    // Turns off the generator's own fitting, so each Populate lays out at exactly the size given.
    s.resizeTextForBestFit = false;
    if (fit) {
        const int maxSize = std::clamp(s.resizeTextMaxSize, 0, TextGenerator::kMaxFontSize);
        // Capping the minimum at maxSize makes the loop run at least once: a maximum of 40 and
        // minimum of 60 try just 40.
        const int minSize = std::clamp(s.resizeTextMinSize, 0, maxSize);
        const int length = static_cast<int>(Utf8::CodePointCount(text()));
        TextGenerator& generator = cachedTextGenerator();
        // Each step is a full layout, so a range of 40 down to 10 can cost 31 of them.
        for (int size = maxSize; size >= minSize; --size) {
            s.fontSize = size;
            generator.Populate(text(), s);
            if (generator.characterCountVisible() == length) break;
        }
    }
    fittedFontSize_ = s.fontSize;
    // The last size tried is in the generator already: this populate returns at once.
    PopulateFromGenerator(text(), s, vh);
    VisibleLines = cachedTextGenerator().lineCount();
}

// ---- reflection
void BestFitText::Reflect(ClassBuilder<BestFitText>& c) {
    c.Doc("A text that shrinks its font until the whole text is visible.");
    c.Field("VisibleLines", &BestFitText::VisibleLines, kUsageScript).Doc("lines of the last mesh build");
    c.Property("fittedFontSize", &BestFitText::fittedFontSize);
}

}  // namespace tessary
