#include "assets/ResourceManagerHelper.h"

#include "assets/AssetsManager.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/serial/SceneTemplate.h"

namespace tessary {

tessary::SceneObject* ResourceManagerHelper::LoadPrefabAsset(const std::string& folder,
                                                             const std::string& fileName) {
    const auto prefab =
        AssetsManager::Instance()->LoadAsset<tessary::SceneTemplate>("template", folder, fileName);
    if (!prefab) {
        tessary::Log::ErrorF("ResourceManagerHelper.LoadPrefabAsset: no template Assets/{0}/{1}", folder,
                             fileName);
        return nullptr;
    }
    return prefab->root();
}

void ResourceManagerHelper::Reflect(tessary::ClassBuilder<ResourceManagerHelper>& c) {
    c.Doc("Loads content for the scripts through the asset manager.");
    c.StaticMethod("LoadPrefabAsset", &ResourceManagerHelper::LoadPrefabAsset)
        .Args({"folder", "fileName"})
        .Doc("the template object at \"Assets/<folder>/<fileName>\" (copy it with SceneObject.Instantiate)");
}

}  // namespace tessary
