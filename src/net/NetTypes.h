#pragma once
namespace tessary {

// Registers NetWorkManager (component type and reflection). Idempotent.
void RegisterNetTypes();

}  // namespace tessary
