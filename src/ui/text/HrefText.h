#pragma once
// HrefText: a text whose link tags (HrefConversion) become coloured, underlined, tappable links.
//
// Setting the text converts it into m_OutputText (what the generator lays out) and m_HrefInfos (one
// record per link, in text order, with its vertex range). Each mesh build then
//   1. lays out m_OutputText like a Text (four vertices per glyph, inline images included),
//   2. measures each link's boxes from its vertices: a new box starts where the run of vertices
//      jumps back left and down (the link wrapped to the next line),
//   3. draws each box's underline as segments of m_SingleLineLength (overlapping, so the line looks
//      solid, unless m_BrokenLineRario leaves gaps), from the quad of a generated "_".
// A click whose point, in the text's local space, lies in a link's box raises onHrefClick(id, name,
// url) once: links are tried in text order, the first box that contains the point wins.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events/EventHandlers.h"
#include "platform/text/TextGenerator.h"
#include "platform/ui/Text.h"
#include "ui/text/HrefTypes.h"

namespace tessary {

template <class T>
class ClassBuilder;

class HrefText : public Text, public IPointerClickHandler {
    TESSARY_COMPONENT(HrefText, Text)

public:
    static const std::string m_RegexTag;
    static const std::string m_QuadRegexTag;
    // Underlines of one box never have more segments than this (a tiny segment length on a wide box).
    static constexpr int kMaxUnderlineSegments = 4096;

    HrefText() = default;

    static void Reflect(ClassBuilder<HrefText>& c);

    // Empty: clears (when not empty already). Different: stores, converts, marks mesh and layout.
    void SetText(std::string_view value) override;

    float preferredWidth() const override;
    float preferredHeight() const override;

    void OnPointerClick(PointerEventData& eventData) override;
    // The tap test alone: raises onHrefClick for the first link box holding localPoint.
    bool ClickAt(const Vector2& localPoint);

    // Converts text() into m_OutputText and m_HrefInfos, and measures CharWidth and CharHeight.
    std::string GetOutputText();
    // Rebuilds the underline settings from the four m_HrefLine* settings.
    void BuildLineInfo();

    std::string m_OutputText;
    std::vector<HrefInfo> m_HrefInfos;
    bool isHaveHref = false;
    HrefClickEvent onHrefClick;
    float m_HrefLineOffset = 1.0f;
    float m_HrefLineHeight = 4.0f;
    float m_HrefLineLength = 10.0f;
    float m_HrefLineRario = 1.0f;
    LineInfo m_HrefLineInfo;
    float CharWidth = 0.0f;
    float CharHeight = 0.0f;
    float currentLineLength = 0.0f;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    void Convert();
    void ComputeBoxes(const std::vector<UIVertex>& vertices);
    void DrawUnderlines(VertexHelper& vh);

    std::array<UIVertex, 4> m_TempVerts;
    TextGenerator underlineGenerator_;
};

}  // namespace tessary
