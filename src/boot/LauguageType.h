#pragma once
// The language columns of the localised text table.
namespace tessary {

enum class LauguageType : int { CN = 0, CNT = 1, EN = 2 };

}  // namespace tessary
