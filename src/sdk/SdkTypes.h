#pragma once
namespace tessary {

// Registers SDKProxy, SDKListener (component type and platform messages), EventTrackProxy,
// UserProperty and HelpGetIPInfo with reflection. Idempotent.
void RegisterSdkTypes();

}  // namespace tessary
