#pragma once
namespace tessary {

// Registers SDKProxy, SDKListener (component type and platform messages) and EventTrackProxy with
// reflection. Idempotent.
void RegisterSdkTypes();

}  // namespace tessary
