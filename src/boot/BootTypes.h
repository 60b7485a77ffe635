#pragma once
namespace tessary {

// Registers everything the boot sequence exposes to scripts and scene files: Main, CoroutineMono,
// DonotDestroy, TimeManager, LauguageManager, LauguageType, ApplicationConst, BaseSetting, the
// application service (native.Application) and the script environment class, plus the SDK and
// network types the boot attaches. Idempotent; call at start-up before the boot scene loads.
void RegisterBootTypes();

}  // namespace tessary
