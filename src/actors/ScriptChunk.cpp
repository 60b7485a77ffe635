/*
 * Compiles the chunk on first use, and again after a change of environment or a failed compile,
 * then calls it.
 */
#include "actors/ScriptChunk.h"

#include "script/ScriptHost.h"

namespace tessary {

bool ScriptChunk::Run() {
    LuaEnv* env = ScriptHost::Get();
    if (!env) return false;
    if (compiledFor_ != env || !compiled_.IsValid()) {
        compiled_ = env->Compile(code_, "chunk");
        compiledFor_ = env;
        if (!compiled_.IsValid()) return false;
    }
    return compiled_.Call();
}

}  // namespace tessary
