#pragma once
// What a text generator hands to a mesh builder: vertices, and the character and line
// records that cursor, link and fitting code measure with.
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace tessary {

struct UIVertex {
    Vector3 position;
    Color color = Color::white();
    Vector2 uv0;
};

struct UICharInfo {
    Vector2 cursorPos;       // pen x before the character, top y of its line
    float charWidth = 0.0f;  // advance (0 for tags, line feeds and control characters)
};

struct UILineInfo {
    int startCharIdx = 0;  // first character index of the line
    float height = 0.0f;   // line height of the largest size on the line
    float topY = 0.0f;     // top of the line box
    float leading = 0.0f;  // extra space below this line before the next ((lineSpacing - 1) x height)
};

}  // namespace tessary
