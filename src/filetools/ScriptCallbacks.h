#pragma once
// Script functions handed to the file tools, turned into the native callbacks they take. Each
// function is held until the last call the operation makes, then released.
#include "filetools/UnzipTask.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

struct ScriptUnzipCallbacks {
    UnzipSucess sucess;
    UnzipProgress progress;
};

// sucessFunc(bool) is the last call: it releases both functions.
ScriptUnzipCallbacks MakeScriptUnzipCallbacks(LuaFunction sucessFunc, LuaFunction callback);

}  // namespace tessary
