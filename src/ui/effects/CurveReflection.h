#pragma once

namespace tessary {

// Animation curves, their keys and wrap modes, for the effect step lists in templates and scripts.
// Registering a type again keeps the first registration, so this is safe beside other users.
void RegisterCurveTypes();

}  // namespace tessary
