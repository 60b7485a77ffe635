#pragma once
// Calls into game code from the engine: an exception is logged as an error and the frame goes on.
// Shared by the engine modules that call game code (scene, ui).
#include <exception>

#include "platform/log/Log.h"

namespace tessary::detail {

template <class Fn>
void CallGuarded(Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(e.what());
    } catch (...) {
        Log::Error("unknown exception in a callback");
    }
}

}  // namespace tessary::detail
