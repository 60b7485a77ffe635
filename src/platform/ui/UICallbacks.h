#pragma once
// Calls from the UI module into component and listener code: an exception is logged as an error and
// the frame goes on (the engine never unwinds through a callback).
#include <exception>

#include "platform/log/Log.h"

namespace tessary::ui_detail {

template <class Fn>
void CallGuarded(Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(e.what());
    } catch (...) {
        Log::Error("unknown exception in a UI callback");
    }
}

}  // namespace tessary::ui_detail
