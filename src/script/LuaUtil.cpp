/*
 * Defines the shared state of the script toolbox class and registers its members. AddFamily
 * fetches the class entry and lets a family add functions to it, while Reflect describes the
 * shared fields.
 */
#include "script/LuaUtil.h"

#include "platform/reflect/ClassRegistry.h"
#include "script/ScriptHost.h"

namespace tessary {

std::array<RaycastHit, 10> LuaUtil::RayCastHitsArray;
std::vector<RaycastHit> LuaUtil::RayCastHitsArrayResult;

void LuaUtil::AddFamily(Family family) {
    ClassInfo* info = ClassRegistry::Instance().Register<LuaUtil>("LuaUtil");
    if (!info || !family) return;
    ClassBuilder<LuaUtil> builder(*info);
    family(builder);
}

LuaTable& LuaUtil::TriggerArgs() {
    // Without a running environment the table stays invalid and the next call tries again.
    if (!triggerArgs.IsValid()) {
        if (LuaEnv* env = ScriptHost::Get()) triggerArgs = env->NewTable();
    }
    return triggerArgs;
}

void LuaUtil::Reflect(ClassBuilder<LuaUtil>& c) {
    c.Doc("The scripts' toolbox: scene objects, transforms, services and more, all static.");
    c.StaticField("enableLog", &LuaUtil::enableLog).Doc("gate of Log, LogWarning and LogError");
    // Reading goes through TriggerArgs(), so a script's first access creates the table; a plain
    // field could expose an invalid one.
    c.StaticProperty(
         "triggerArgs", +[] { return LuaUtil::TriggerArgs(); })
        .Doc("argument slots [0]..[3] of the trigger chunks");
    c.StaticField("TriggerNpcArg", &LuaUtil::TriggerNpcArg).Doc("the NPC trigger of the trigger chunks");
    c.StaticField("anirun", &LuaUtil::anirun);
    c.StaticField("aniidle", &LuaUtil::aniidle);
}

}  // namespace tessary
