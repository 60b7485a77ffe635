#pragma once
// What the two hosts of the per-frame unpacking task (ZipManager, DownlaodFile) share: the one
// instance kept on a scene object of the current world, and the script form of UnzipWithPath.
#include <string>
#include <utility>

#include "filetools/ScriptCallbacks.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Handle.h"
#include "platform/scene/World.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

// The live instance in `slot`, else a new one on a scene object `objectName` of the current world
// (not kept across scene changes). Null when there is no world to create it in.
template <class Host>
Host* FindOrCreateUnzipHost(Handle<Host>& slot, const char* objectName) {
    if (Host* live = slot.TryGet()) return live;
    World* world = World::Current();
    if (!world) return nullptr;
    Host* created = world->CreateObject(objectName)->template AddComponent<Host>();
    slot = Handle<Host>(created);
    return created;
}

// Binds Host::UnzipWithPath for scripts: sucessFunc(ok) at the end, callback(fraction) per block.
template <class Host>
void ReflectUnzipWithPath(ClassBuilder<Host>& c) {
    c.Method(
         "UnzipWithPath",
         +[](Host& self, const std::string& filename, const std::string& outputPath, LuaFunction sucessFunc,
             LuaFunction callback) {
             ScriptUnzipCallbacks backs = MakeScriptUnzipCallbacks(std::move(sucessFunc), std::move(callback));
             self.UnzipWithPath(filename, outputPath, std::move(backs.sucess), std::move(backs.progress));
         })
        .Args({"filename", "outputPath", "sucessFunc", "callback"})
        .Doc("unpacks an archive file over frames; sucessFunc(ok) at the end, callback(fraction) per block");
}

}  // namespace tessary
