#pragma once
// Usage of the UI classes' reflected properties (UI-internal).
//
// Settings are script-visible and saved (scene and template files set them through their setters,
// in registration order, so each class registers the values others depend on first: anchors and
// pivot before sizes and positions, min and max before a value). Cloning is left to the classes' own
// CopyFrom, which copies the settings directly and re-points references into a copied tree.
#include <cstdint>

#include "platform/reflect/ClassInfo.h"

namespace tessary::ui_detail {

inline constexpr std::uint32_t kSaved = kUsageScript | kUsageSave;

}  // namespace tessary::ui_detail
