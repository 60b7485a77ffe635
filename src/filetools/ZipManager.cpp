/*
 * Gives scene code a component to run unpacking tasks on, and forwards every request to the free
 * functions of the shared task, passing itself as the host where one is needed.
 */
#include "filetools/ZipManager.h"

#include "filetools/UnzipHost.h"

namespace tessary {

ZipManager* ZipManager::Instance() { return FindOrCreateUnzipHost(instance_, "ZipManager"); }

void ZipManager::UnzipWithPath(const std::string& filename, const std::string& outputPath,
                               UnzipSucess sucessFunc, UnzipProgress callback) {
    // The `tessary::` prefix is needed: a plain call would find this member, which takes no host,
    // and fail to compile.
    tessary::UnzipWithPath(*this, filename, outputPath, std::move(sucessFunc), std::move(callback));
}

Task ZipManager::UnzipWith(std::shared_ptr<std::istream> inputStream, const std::string& outputPath,
                           UnzipSucess sucessFunc, UnzipProgress callback, const std::string& password) {
    // The free function takes both strings by value, so the task does not depend on the caller's
    // strings.
    return tessary::UnzipWith(std::move(inputStream), outputPath, std::move(sucessFunc), std::move(callback),
                              password);
}

void ZipManager::Reflect(ClassBuilder<ZipManager>& c) {
    c.Doc("Hosts per-frame unpacking tasks: one 102400-byte block per frame.");
    c.StaticMethod("Instance", &ZipManager::Instance).Doc("the one ZipManager (created on first use)");
    ReflectUnzipWithPath(c);
}

}  // namespace tessary
