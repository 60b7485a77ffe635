/*
 * Plays clips by name or list index, fetching a clip through LoadClip only when the Animation
 * component does not hold it yet. PlayAni checks the index and hands the name to PlayAnim, which
 * adds, starts and measures the clip. The asset name is also the clip's key in the component, and
 * OnDestroy uses it to remove and unload.
 */
#include "actors/DoAnimationAction.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "assets/ResourceManagerHelper.h"
#include "platform/anim/Animation.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/JsonFields.h"
#include "platform/scene/SceneObject.h"

namespace tessary {
namespace {

// The clip of a player-hand animation asset, or none (logged).
std::optional<AnimationClip> LoadClip(const std::string& name) {
    const auto asset = ResourceManagerHelper::GetAnimation(AssetType::PlayerShouAnimation, name);
    if (!asset) {
        Log::ErrorF("DoAnimationAction: no hand animation \"{0}\"", name);
        return std::nullopt;
    }
    // An asset that already carries a typed clip is copied from it; otherwise the clip is filled
    // from the JSON record through the reflected class.
    if (const auto typed = asset->TypedRecord<AnimationClip>()) return *typed;
    const ClassInfo* info = ClassRegistry::Instance().FindClass("AnimationClip");
    AnimationClip clip;
    std::string error;
    // When the class is not registered, the conversion is skipped and the logged error text is
    // empty.
    if (!info || !ObjectFromJson(*info, &clip, asset->Record(), error)) {
        Log::ErrorF("DoAnimationAction: hand animation \"{0}\" is not a clip: {1}", name, error);
        return std::nullopt;
    }
    return clip;
}

}  // namespace

// The lookup happens once, so an Animation component added later is not picked up and PlayAnim
// keeps returning 0.
void DoAnimationAction::Awake() { ani = sceneObject()->GetComponentInChildren<Animation>(true); }

float DoAnimationAction::PlayAnim(const std::string& animName) {
    Animation* animation = ani.TryGet();
    if (!animation) {
        Log::Error("DoAnimationAction: no Animation component below " + sceneObject()->name());
        return 0.0f;
    }
    if (!animation->HasClip(animName)) {
        auto clip = LoadClip(animName);
        // Nothing has been played yet at this point, so a failed load leaves the current animation
        // running.
        if (!clip) return 0.0f;
        animation->AddClip(*clip, animName);
    }
    animation->Play(animName);
    // The length is read back from the component, which covers both a clip just added and one it
    // already had.
    const AnimationClip* clip = animation->GetClip(animName);
    return clip ? clip->length : 0.0f;
}

float DoAnimationAction::PlayAni(int index) {
    // A script asking for a clip that is not in the list has a bug: raise it to the script instead of
    // quietly returning a zero length it might wait on.
    if (index < 0 || index >= static_cast<int>(allAnimationNames.size())) {
        throw std::out_of_range("DoAnimationAction.PlayAni: index " + std::to_string(index) + " outside the " +
                                std::to_string(allAnimationNames.size()) + " animation names");
    }
    return PlayAnim(allAnimationNames[static_cast<std::size_t>(index)]);
}

void DoAnimationAction::OnDestroy() {
    Animation* animation = ani.TryGet();
    if (!animation) return;
    // The clean-up goes by allAnimationNames. Names never loaded are skipped, and each clip leaves
    // the component before its asset is unloaded.
    for (const auto& name : allAnimationNames) {
        if (!animation->HasClip(name)) continue;
        animation->RemoveClip(name);
        ResourceManagerHelper::UnLoadAssets(AssetType::PlayerShouAnimation, name);
    }
}

void DoAnimationAction::Reflect(ClassBuilder<DoAnimationAction>& c) {
    c.Doc("Plays player-hand animations loaded on demand.");
    c.Field("allAnimationNames", &DoAnimationAction::allAnimationNames);
    c.Field("ani", &DoAnimationAction::ani);
    c.Method("PlayAnim", &DoAnimationAction::PlayAnim).Args({"animName"}).Doc("the clip's length in seconds");
    c.Method("PlayAni", &DoAnimationAction::PlayAni).Args({"index"});
}

}  // namespace tessary
