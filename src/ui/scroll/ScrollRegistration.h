#pragma once

namespace tessary {

// The scroll containers, their cells and enumerations. Safe to call more than once.
void RegisterScrollTypes();

}  // namespace tessary
