#pragma once
// ResourceManagerHelper: the scripts' way to the asset manager. It forms the address
// "Assets/<folder>/<file name>" and hands the request to AssetsManager, which keeps the load handle.
//
//   SceneObject* panel = ResourceManagerHelper::LoadPrefabAsset("Build/BuildDepend/UI", "LoginPanel.prefab");
//   // the template itself: copy it with Instantiate before changing anything
//
// Main thread only.
#include <string>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {
class SceneObject;
}

namespace tessary {

class ResourceManagerHelper {
public:
    // The root of the template object at the address (not a copy), or null (logged) when it cannot
    // be loaded.
    static tessary::SceneObject* LoadPrefabAsset(const std::string& folder, const std::string& fileName);

    static void Reflect(tessary::ClassBuilder<ResourceManagerHelper>& c);
};

}  // namespace tessary
