#pragma once
// Calls into game code from the engine: an exception is logged as an error and the frame goes on.
// (Scene-internal header.)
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
