/*
 * Wraps script functions as native unzip callbacks; progress stays empty without a callback
 * function, and the sucess lambda is mutable because it releases its own captures.
 */
#include "filetools/ScriptCallbacks.h"

namespace tessary {

ScriptUnzipCallbacks MakeScriptUnzipCallbacks(LuaFunction sucessFunc, LuaFunction callback) {
    ScriptUnzipCallbacks out;
    if (callback) out.progress = [callback](float value) { callback.Call(value); };
    out.sucess = [sucessFunc, callback](bool ok) mutable {
        if (sucessFunc) sucessFunc.Call(ok);
        sucessFunc.Release();
        callback.Release();
    };
    return out;
}

}  // namespace tessary
