#pragma once
// Everything the text generator needs besides the text itself.
#include <memory>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/text/Font.h"

namespace tessary {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
    std::shared_ptr<Font> font;
    Color color = Color::white();  // vertex colour outside colour tags
    int fontSize = 14;
    float lineSpacing = 1.0f;  // multiplies the distance between lines; negative counts as 0
    bool richText = true;
    float scaleFactor = 1.0f;  // pixels per local unit
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    bool updateBounds = false;  // compute rectExtents
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents;            // width and height of the rectangle, local units
    Vector2 pivot = Vector2(0.5f, 0.5f);  // where the origin lies in the rectangle

    // Exact comparison (the font by identity).
    friend bool operator==(const TextGenerationSettings& a, const TextGenerationSettings& b) {
        return a.font == b.font && a.color.Equals(b.color) && a.fontSize == b.fontSize &&
               a.lineSpacing == b.lineSpacing && a.richText == b.richText && a.scaleFactor == b.scaleFactor &&
               a.fontStyle == b.fontStyle && a.textAnchor == b.textAnchor &&
               a.resizeTextForBestFit == b.resizeTextForBestFit &&
               a.resizeTextMinSize == b.resizeTextMinSize && a.resizeTextMaxSize == b.resizeTextMaxSize &&
               a.updateBounds == b.updateBounds && a.verticalOverflow == b.verticalOverflow &&
               a.horizontalOverflow == b.horizontalOverflow &&
               a.generationExtents.Equals(b.generationExtents) && a.pivot.Equals(b.pivot);
    }
    friend bool operator!=(const TextGenerationSettings& a, const TextGenerationSettings& b) {
        return !(a == b);
    }
};

}  // namespace tessary
