#pragma once
// ScriptChunk: one fixed chunk of the script contract ("NpcTrigger.TriggerEnter()", ...), compiled
// once per script environment and run under the name "chunk". Before the boot component has made
// the environment (ScriptHost empty) Run does nothing and returns false: scene objects that fire
// events before the scripts start (an animation playing in the first scene, a collider touching a
// trigger) must not fail. A new environment (tests, a restart) gets a fresh compile.
//
//   static ScriptChunk enter("NpcTrigger.TriggerEnter()");
//   enter.Run();
//
// Main thread only.
#include <string>

#include "platform/script/LuaFunction.h"

namespace tessary {

class LuaEnv;

class ScriptChunk {
public:
    explicit ScriptChunk(std::string code) : code_(std::move(code)) {}

    // Runs the chunk; false without an environment or when it fails (the failure is logged by the
    // environment).
    bool Run();
    const std::string& code() const { return code_; }

private:
    std::string code_;
    LuaFunction compiled_;
    const LuaEnv* compiledFor_ = nullptr;
};

}  // namespace tessary
