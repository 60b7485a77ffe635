#pragma once
// LuaUtil: the scripts' toolbox, `native.LuaUtil`. This file holds its shared state and the way its
// function families join the one class the scripts see:
//
//   native.LuaUtil  <- shared state (this file)
//                   <- scene objects, transforms, services, HTTP   (script/util)
//                   <- further families, each in its own files, each calling AddFamily once
//
// A family is a registration function over ClassBuilder<LuaUtil> adding static functions (and any
// static state of its own). AddFamily applies it to the registered class at once, so every family
// must be added during start-up registration, before the script environment binds `native`.
// Main thread only.
#include <array>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaTable.h"

namespace tessary {

class LuaUtil {
public:
    // Gate of Log, LogWarning and LogError; scripts may change it.
    static inline bool enableLog = true;
    // Argument slots of the trigger chunks, indices 0..3 (a script table, made by TriggerArgs()).
    static inline LuaTable triggerArgs;
    // The NPC trigger component handed to the trigger chunks.
    static inline Handle<Component> TriggerNpcArg;
    // Animator trigger names used by the movement functions.
    static inline std::string anirun = "run";
    static inline std::string aniidle = "idle";
    // The fixed hit buffer of RaycastNonAlloc and the list its hits are sorted in; both reused by
    // every call, so a cast allocates only the array it returns.
    static std::array<RaycastHit, 10> RayCastHitsArray;
    static std::vector<RaycastHit> RayCastHitsArrayResult;

    using Family = void (*)(ClassBuilder<LuaUtil>&);
    // Registers native.LuaUtil (once) and adds the family's members to it.
    static void AddFamily(Family family);

    // The trigger slots, created in the running script environment on first use; an invalid table
    // when there is none.
    static LuaTable& TriggerArgs();

    static void Reflect(ClassBuilder<LuaUtil>& c);
};

}  // namespace tessary
