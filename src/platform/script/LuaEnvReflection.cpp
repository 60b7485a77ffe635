// The script environment as the scripts see it (native.LuaEnv, reached as native.Main.env).
#include "platform/reflect/ClassBuilder.h"
#include "platform/script/LuaEnv.h"

namespace tessary {

void LuaEnv::Reflect(ClassBuilder<LuaEnv>& c) {
    c.Doc("The script environment.");
    c.Method("Tick", &LuaEnv::Tick).Doc("one bounded garbage-collection step");
    c.Method("SetGcStepSize", &LuaEnv::SetGcStepSize).Args({"kilobytes"});
    c.Method(
         "MemoryBytes", +[](const LuaEnv& env) { return static_cast<std::int64_t>(env.MemoryBytes()); })
        .Doc("bytes in use by the scripts");
}

}  // namespace tessary
