#pragma once

namespace tessary {

// Height / width of the current application's screen (1 for an empty screen).
float ScreenHeightOverWidth();

}  // namespace tessary
