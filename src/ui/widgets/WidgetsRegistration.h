#pragma once

namespace tessary {

// The small widgets: tab bar, selection and star displays, drag and press components, the tip
// tap-outside check and the click sound. Safe to call more than once.
void RegisterWidgetsTypes();

}  // namespace tessary
