#pragma once

namespace tessary {

// The loop list's classes and enumerations (LoopView, LoopViewItem, ClickEventListener and their
// records). Safe to call more than once.
void RegisterLoopListTypes();

}  // namespace tessary
