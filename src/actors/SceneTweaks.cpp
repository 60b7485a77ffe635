/*
 * Holds three independent components that change a scene object at run time. ChangeMaterialBlock
 * writes a colour into its renderer's property block, directly or on each tick of a tween, and
 * keeps at most one tween alive. Rotate adds to a stored angle each frame. StaticBatch gathers
 * meshes by walking its subtree once and hands them over for combining.
 */
#include "actors/SceneTweaks.h"

#include <vector>

#include "assets/AssetsManager.h"
#include "platform/anim/Animator.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/StaticBatchingUtility.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/SceneTweenTarget.h"
#include "platform/tween/Tweens.h"
#include "platform/assetpkg/AssetPackageService.h"

namespace tessary {

void ChangeMaterialBlock::Write(const Color& color) {
    Renderer* r = render.TryGet();
    if (!r) return;
    // block_ is shared by all instances and may hold another renderer's properties, so it is
    // refilled from this renderer before the colour is set.
    r->GetPropertyBlock(block_);
    block_.SetColor("_Color", color);
    r->SetPropertyBlock(block_);
}

void ChangeMaterialBlock::ChangeMaterialParams(const Color& color, float duration) {
    // Stops the earlier tween first; otherwise both would keep writing the same colour.
    tween_.Kill();
    value_ = block_.GetColor("_Color");
    if (Renderer* r = render.TryGet()) r->GetPropertyBlock(block_);
    // The callbacks hold a handle instead of this, so a call after the component is gone finds
    // null and does nothing.
    const Handle<ChangeMaterialBlock> self(this);
    tween_ = Tweens::To([self] { return self.TryGet() ? self.TryGet()->value_ : Color(); },
                        [self](const Color& c) {
                            if (ChangeMaterialBlock* b = self.TryGet()) {
                                b->value_ = c;
                                b->Write(c);
                            }
                        },
                        color, duration);
    tween_.SetTarget(self);
}

void ChangeMaterialBlock::ChangeMaterialParams(const Color& color) {
    // A running tween would overwrite the new colour on its next tick.
    tween_.Kill();
    Write(color);
}

void ChangeMaterialBlock::OnDestroy() { tween_.Kill(); }

void Rotate::Update() {
    Transform* t = transform();
    // The angles are read once and then accumulated here, because angles read back from a rotation
    // may come out as a different but equivalent set. As a result, rotations set by other code
    // after the first Update are overwritten.
    if (!recorded_) {
        euler_ = t->eulerAngles();
        recorded_ = true;
    }
    // At 100 degrees per second a 0.02 s frame adds 2 degrees, and a full turn takes 3.6 s.
    euler_.y += static_cast<float>(Time::deltaTime()) * DegreesPerSecond;
    t->SetEulerAngles(euler_);
}

namespace {

void CollectStatic(SceneObject* node, std::vector<SceneObject*>& out) {
    // Returns before the node itself is tested, so a mesh on the animator's own object is left out
    // as well.
    if (node->GetComponent<Animator>()) return;  // animated subtrees move: never combined
    // Both components are needed to be collected, but children are visited either way, so empty
    // grouping nodes do not hide the meshes below them.
    if (node->GetComponent<MeshFilter>() && node->GetComponent<MeshRenderer>()) out.push_back(node);
    Transform* t = node->transform();
    for (int i = 0; i < t->childCount(); ++i) CollectStatic(t->GetChild(i)->sceneObject(), out);
}

}  // namespace

void StaticBatch::Awake() {
    std::vector<SceneObject*> nodes;
    CollectStatic(sceneObject(), nodes);
    // A single mesh has nothing to be combined with, so it is left alone and the count stays 0.
    if (nodes.size() > 1) {
        StaticBatchingUtility::Combine(nodes, root.TryGet());
        combined_ = static_cast<int>(nodes.size());
    }
}

void StaticBatch::OnDestroy() {
    // Destruction may come when the package service is not running, so that is checked before a
    // package is looked up. The request is made even if nothing was combined.
    if (!AssetPackageService::IsInitialized()) return;
    if (const auto package = AssetPackageService::TryGetPackage(AssetsManager::DefaultPackage()))
        package->UnloadUnusedAssets();
}

void ChangeMaterialBlock::Reflect(ClassBuilder<ChangeMaterialBlock>& c) {
    c.Doc("Tints its renderer's _Color through a shared property block.");
    c.Field("render", &ChangeMaterialBlock::render);
    // The casts pick one overload each; both are registered under the same name and differ in
    // their arguments.
    c.Method("ChangeMaterialParams", static_cast<void (ChangeMaterialBlock::*)(const Color&, float)>(
                                         &ChangeMaterialBlock::ChangeMaterialParams))
        .Args({"color", "duration"});
    c.Method("ChangeMaterialParams",
             static_cast<void (ChangeMaterialBlock::*)(const Color&)>(&ChangeMaterialBlock::ChangeMaterialParams))
        .Args({"color"});
}

void Rotate::Reflect(ClassBuilder<Rotate>& c) { c.Doc("Spins its object at 100 degrees per second about world up."); }

void StaticBatch::Reflect(ClassBuilder<StaticBatch>& c) {
    c.Doc("Combines the static meshes below it when created.");
    c.Field("root", &StaticBatch::root).Doc("the object under which combined geometry is placed");
    c.Property("combinedCount", &StaticBatch::combinedCount);
}

}  // namespace tessary
