#pragma once
// Usage of the UI classes' reflected properties (UI-internal).
//
// Settings (kSetting) are script-visible, saved and cloned. Scene and template files and Instantiate
// set them through their setters, in registration order, so each class registers the values others
// depend on first: anchors and pivot before sizes and positions, min and max before a value.
// References are handles; Instantiate re-points those that lead into the copied tree.
//
// Where a getter does not return what its setter stored (a nested canvas reads its root's values, an
// unset override sprite reads the sprite), the property is saved but not cloned, and the storage
// behind it is registered as a field for cloning alone (kUsageClone: neither scripts nor files see
// it), so a copy holds exactly the original's own values.
#include <cstdint>

#include "platform/reflect/ClassInfo.h"

namespace tessary::ui_detail {

inline constexpr std::uint32_t kSetting = kUsageScript | kUsageSave | kUsageClone;
// Saved, but cloned through its storage field (see above).
inline constexpr std::uint32_t kSavedOnly = kUsageScript | kUsageSave;
// Script-visible state a copy keeps although files do not hold it.
inline constexpr std::uint32_t kCloned = kUsageScript | kUsageClone;

}  // namespace tessary::ui_detail
