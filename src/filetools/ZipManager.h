#pragma once
// ZipManager: the component that hosts per-frame unpacking tasks (UnzipTask.h). One per process:
// the first Instance() creates a scene object "ZipManager" in the current world. It has no state.
#include <istream>
#include <memory>
#include <string>

#include "filetools/UnzipTask.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class ZipManager : public Behaviour {
    TESSARY_COMPONENT(ZipManager, Behaviour)

public:
    // Null when there is no world to create it in.
    static ZipManager* Instance();

    void UnzipWithPath(const std::string& filename, const std::string& outputPath, UnzipSucess sucessFunc,
                       UnzipProgress callback);
    // The task itself; the caller starts it (StartCoroutine) on this component or another host.
    Task UnzipWith(std::shared_ptr<std::istream> inputStream, const std::string& outputPath,
                   UnzipSucess sucessFunc, UnzipProgress callback, const std::string& password);

    static void Reflect(ClassBuilder<ZipManager>& c);

private:
    static inline Handle<ZipManager> instance_;
};

}  // namespace tessary
