#pragma once
// The records of hyperlink text: where each link lies in the generated mesh and on screen, the
// underline settings, and the event a tap on a link raises.
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/Event.h"

namespace tessary {

// The word before "=" in a tag. Only href tags become links; the others stay in the text as typed.
enum class MatchType { none = 0, gap = 1, href = 2, icon = 3, line = 4 };

enum class LineType { straight = 0, wavy = 1 };

struct BoxInfo {
    std::string id;
    int startIndex = 0;  // first vertex of the link's glyphs in the generated mesh
    int endIndex = 0;    // one past its last vertex
    std::string name;
    Color color;
    std::vector<Rect> boxes;  // one per line the link occupies, in the text's local space

    friend bool operator==(const BoxInfo&, const BoxInfo&) = default;
};

struct HrefInfo : BoxInfo {
    std::string url;  // the link text

    friend bool operator==(const HrefInfo&, const HrefInfo&) = default;
};

struct LineInfo {
    float m_LineOffset = 0.0f;        // from the bottom of a line box up to the top of the underline
    float m_LineHeight = 4.0f;        // underline thickness
    float m_SingleLineLength = 20.0f; // length of one segment
    float m_BrokenLineRario = 1.0f;   // drawn fraction of a segment (1: solid)
    float m_SingleLineRatio = 1.2f;   // segment stretch of a one-segment line
    float m_LineRatio = 0.1f;         // extra stretch when there are several segments
    float m_OffsetRatio = 0.1f;       // backward shift of the first segment, in segment units
    LineType m_LineType = LineType::straight;  // carried; the underline is always drawn straight

    friend bool operator==(const LineInfo&, const LineInfo&) = default;
};

// Raised with (id, name, url) when a tap lands on a link.
class HrefClickEvent : public Event<std::string, std::string, std::string> {};

}  // namespace tessary
