#pragma once
// Enumerations shared by the scroll containers (stored values are part of scene files).

namespace tessary {

enum class EScrollDir : int { None = 1, ScrollLeft = 2, ScrollRight = 3, ScrollUp = 4, ScrollDown = 5 };
enum class EDragDirection : int { None = 1, Horizontal = 2, Vertical = 3 };
enum class EVerticalLayoutDirection : int { TopToBottom = 1, BottomToTop = 2 };
enum class EHorizontalLayoutDirection : int { LeftToRight = 1, RightToLeft = 2 };

}  // namespace tessary
