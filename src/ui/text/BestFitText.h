#pragma once
// BestFitText: a text that, with best fit on, takes the largest font size from resizeTextMaxSize
// down to resizeTextMinSize at which every character is visible (the generator's visible count
// equals the text's length in characters), else the minimum. Rich-text tags count in the length and
// are never visible, so a text with tags always ends at the minimum size. VisibleLines is the line
// count of the last mesh build.
#include <array>

#include "platform/ui/Text.h"

namespace tessary {

template <class T>
class ClassBuilder;

class BestFitText : public Text {
    TESSARY_COMPONENT(BestFitText, Text)

public:
    BestFitText() = default;

    static void Reflect(ClassBuilder<BestFitText>& c);

    int VisibleLines = 0;
    // The font size of the last mesh build.
    int fittedFontSize() const { return fittedFontSize_; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    int fittedFontSize_ = 0;
};

}  // namespace tessary
