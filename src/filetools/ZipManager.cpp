#include "filetools/ZipManager.h"

#include "filetools/ScriptCallbacks.h"
#include "platform/scene/World.h"

namespace tessary {

ZipManager* ZipManager::Instance() {
    if (ZipManager* live = instance_.TryGet()) return live;
    World* world = World::Current();
    if (!world) return nullptr;
    ZipManager* created = world->CreateObject("ZipManager")->AddComponent<ZipManager>();
    instance_ = Handle<ZipManager>(created);
    return created;
}

void ZipManager::UnzipWithPath(const std::string& filename, const std::string& outputPath,
                               UnzipSucess sucessFunc, UnzipProgress callback) {
    tessary::UnzipWithPath(*this, filename, outputPath, std::move(sucessFunc), std::move(callback));
}

Task ZipManager::UnzipWith(std::shared_ptr<std::istream> inputStream, const std::string& outputPath,
                           UnzipSucess sucessFunc, UnzipProgress callback, const std::string& password) {
    return tessary::UnzipWith(std::move(inputStream), outputPath, std::move(sucessFunc), std::move(callback),
                              password);
}

void ZipManager::Reflect(ClassBuilder<ZipManager>& c) {
    c.Doc("Hosts per-frame unpacking tasks: one 102400-byte block per frame.");
    c.StaticMethod("Instance", &ZipManager::Instance).Doc("the one ZipManager (created on first use)");
    c.Method(
         "UnzipWithPath",
         +[](ZipManager& self, const std::string& filename, const std::string& outputPath,
             LuaFunction sucessFunc, LuaFunction callback) {
             ScriptUnzipCallbacks backs =
                 MakeScriptUnzipCallbacks(std::move(sucessFunc), std::move(callback));
             self.UnzipWithPath(filename, outputPath, std::move(backs.sucess), std::move(backs.progress));
         })
        .Args({"filename", "outputPath", "sucessFunc", "callback"})
        .Doc("unpacks an archive file over frames; sucessFunc(ok) at the end, callback(fraction) per block");
}

}  // namespace tessary
