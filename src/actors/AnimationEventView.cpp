/*
 * Forwards animation clip events to script and drives the look of a character's renderers. Each
 * relay method owns a static chunk and hands it the scene object plus some of the event's
 * parameters through AnimationRelay. The visual side works on renderer handles and main textures
 * gathered by CollectTextures: Update fades or restores opacity from the public flags, Ice
 * overlays a frozen look and BackToIce takes it off. All of these write through one shared
 * property block, so values set by one step stay in it for the next.
 */
#include "actors/AnimationEventView.h"

#include "actors/AnimationRelay.h"
#include "assets/ResourceManagerHelper.h"
#include "platform/anim/AnimationClip.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"

namespace tessary {
namespace {

Handle<SceneObject> Self(const AnimationEventView& v) { return v.sceneObject()->GetHandle(); }

// Relays with the int first: object, int, float, string.
void IntFirst(const AnimationEventView& v, ScriptChunk& chunk, const AnimationEvent& e) {
    AnimationRelay::Run(chunk, Self(v), e.intParameter, e.floatParameter, e.stringParameter);
}

}  // namespace

// The float goes before the int here, unlike in IntFirst, so the script finds them in swapped
// slots. The static chunk is shared by all instances; the object handle tells the script which
// character sent the event.
void AnimationEventView::SkillAction(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.SkillAction()");
    AnimationRelay::Run(chunk, Self(*this), e.floatParameter, e.intParameter, e.stringParameter);
}
void AnimationEventView::HidePlayer(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.HidePlayer()");
    IntFirst(*this, chunk, e);
}
void AnimationEventView::Rush(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.Rush()");
    // Only the int is relayed; the event's float and string are dropped.
    AnimationRelay::Run(chunk, Self(*this), e.intParameter);
}
void AnimationEventView::Back(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.Back()");
    AnimationRelay::Run(chunk, Self(*this), e.intParameter);
}
void AnimationEventView::TimeScale(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.TimeScale()");
    IntFirst(*this, chunk, e);
}
void AnimationEventView::EffectPlay(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.EffectPlay()");
    IntFirst(*this, chunk, e);
}
void AnimationEventView::ActionEnd(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.ActionEnd()");
    AnimationRelay::Run(chunk, Self(*this), e.intParameter);
}
void AnimationEventView::SkillActionShoot(const AnimationEvent& e) {
    // The script name has no "Skill" in it, unlike the event name that clips use; the same holds
    // for the sequence variant below.
    static ScriptChunk chunk("AnimationEvent.ActionShoot()");
    IntFirst(*this, chunk, e);
}
void AnimationEventView::SkillActionSequenceShoot(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.ActionSequenceShoot()");
    IntFirst(*this, chunk, e);
}
void AnimationEventView::ShowPlayer(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.ShowPlayer()");
    // Passes the int and the float but no string.
    AnimationRelay::Run(chunk, Self(*this), e.intParameter, e.floatParameter);
}
void AnimationEventView::PlaySound(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.PlaySound()");
    IntFirst(*this, chunk, e);
}
void AnimationEventView::NextAction(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.NextAction()");
    IntFirst(*this, chunk, e);
}
void AnimationEventView::CameraShake(const AnimationEvent& e) {
    static ScriptChunk chunk("AnimationEvent.CameraShake()");
    IntFirst(*this, chunk, e);
}
// Runs no script: reaching this event is logged as an error with the object's name.
void AnimationEventView::stay(const AnimationEvent&) { Log::Error("error state name == " + sceneObject()->name()); }

const std::shared_ptr<Texture>& AnimationEventView::icetexture() {
    if (!iceLoaded_) {
        // Set before the lookup, so a failed one isn't repeated; callers then get a null pointer
        // on this and later calls.
        iceLoaded_ = true;
        if (const auto image = ResourceManagerHelper::GetTexture(AssetType::Effect, IceTextureName)) {
            auto texture = std::make_shared<Texture2D>(image->Width(), image->Height());
            texture->SetName("ef_bingdong01");
            iceTexture_ = texture;
        }
    }
    return iceTexture_;
}

// Rebuilds both lists from scratch. Textures are appended renderer by renderer and, within each,
// in material order, which is the order BackToIce counts in.
void AnimationEventView::CollectTextures() {
    collected_ = true;
    block.Clear();
    mat.clear();
    maintextures.clear();
    for (Renderer* r : sceneObject()->GetComponentsInChildren<Renderer>()) {
        mat.emplace_back(r);
        for (const auto& m : r->sharedMaterials())
            if (m) maintextures.push_back(m->GetTexture("_MainTex"));
    }
}

// A collection made before Start is kept.
void AnimationEventView::Start() {
    if (!collected_) CollectTextures();
}

void AnimationEventView::Update() {
    // The step is per frame and not scaled by elapsed time.
    if (curvalue > fadespeed && dead) {
        for (const auto& h : mat) {
            Renderer* r = h.TryGet();
            if (!r) continue;
            block.SetFloat("_Alpha", curvalue - fadespeed);
            r->SetPropertyBlock(block);
            // Lowered once per live renderer, not once per frame. With curvalue 1, fadespeed 0.1
            // and three renderers, one frame sets alphas of 0.9, 0.8 and 0.7, and the next frame
            // goes on from 0.7.
            curvalue -= fadespeed;
        }
    } else if (revive) {
        // Reached only when no fade step ran, so a revive requested mid-fade waits until dead is
        // cleared or curvalue is down to fadespeed. curvalue itself isn't reset here, so a later
        // fade goes on from where it stopped unless the caller raises it.
        SetAlphaOnAll(1.0f);
        revive = false;
    }
}

// Puts full opacity back on the renderers that still exist when the component goes away.
void AnimationEventView::OnDestroy() {
    SetAlphaOnAll(1.0f);
    dead = false;
}

// Handles whose renderer is gone are skipped. The block isn't cleared first, so colours or a
// texture left by Ice or BackToIce are sent along with the alpha.
void AnimationEventView::SetAlphaOnAll(float alpha) {
    for (const auto& h : mat) {
        if (Renderer* r = h.TryGet()) {
            block.SetFloat("_Alpha", alpha);
            r->SetPropertyBlock(block);
        }
    }
}

void AnimationEventView::Ice() {
    // Nothing collected yet means nothing to freeze, and the ice texture isn't looked up either.
    if (mat.empty()) return;
    const auto& ice = icetexture();
    for (const auto& h : mat) {
        Renderer* r = h.TryGet();
        if (!r) continue;
        block.SetColor("_HitColor", Color(0.0f, 0.34f, 0.98f, 0.0f));
        block.SetColor("_SelectedColor", Color(1, 1, 1, 1));
        // Applied slot by slot, so that BackToIce can later give each slot its own texture through
        // the same indexed call.
        for (int m = 0; m < static_cast<int>(r->sharedMaterials().size()); ++m) {
            block.SetTexture("_MainTex", ice);
            r->SetPropertyBlock(block, m);
        }
    }
}

// Undoes Ice: zeroes both tint colours and gives the slots the main textures recorded by
// CollectTextures.
void AnimationEventView::BackToIce() {
    int before = 0;  // material slots of the earlier renderers
    for (const auto& h : mat) {
        Renderer* r = h.TryGet();
        if (!r) continue;
        block.SetColor("_HitColor", Color(0, 0, 0, 0));
        block.SetColor("_SelectedColor", Color(0, 0, 0, 0));
        const int slots = static_cast<int>(r->sharedMaterials().size());
        for (int m = 0; m < slots; ++m) {
            // Turns a slot of this renderer into a place in the flat texture list. For two live
            // renderers with 2 and 3 filled slots, slot 1 of the second reads index 2 + 1 = 3.
            const int index = before + m;
            // The index is tested before the lookup. A slot with no recorded texture is logged and
            // skipped, so it keeps the property block it had.
            if (index >= static_cast<int>(maintextures.size()) || !maintextures[static_cast<std::size_t>(index)]) {
                Log::Error("texture nil index == " + std::to_string(index) + "  name == " + sceneObject()->name());
                continue;
            }
            block.SetTexture("_MainTex", maintextures[static_cast<std::size_t>(index)]);
            r->SetPropertyBlock(block, m);
        }
        before += slots;
    }
}

// Binds the event names to the handlers. The strings are what a clip's event must carry, so
// renaming a method must not change them. "Stay" and "stay" differ only in case and are separate
// events with separate handlers.
void AnimationEventView::RegisterEvents() {
    using V = AnimationEventView;
    RegisterAnimationEvent<V, &V::SkillAction>("SkillAction");
    RegisterAnimationEvent<V, &V::HidePlayer>("HidePlayer");
    RegisterAnimationEvent<V, &V::Rush>("Rush");
    RegisterAnimationEvent<V, &V::Back>("Back");
    RegisterAnimationEvent<V, &V::TimeScale>("TimeScale");
    RegisterAnimationEvent<V, &V::EffectPlay>("EffectPlay");
    RegisterAnimationEvent<V, &V::ActionEnd>("ActionEnd");
    RegisterAnimationEvent<V, &V::SkillActionShoot>("SkillActionShoot");
    RegisterAnimationEvent<V, &V::SkillActionSequenceShoot>("SkillActionSequenceShoot");
    RegisterAnimationEvent<V, &V::ShowPlayer>("ShowPlayer");
    RegisterAnimationEvent<V, &V::PlaySound>("PlaySound");
    RegisterAnimationEvent<V, &V::NextAction>("NextAction");
    RegisterAnimationEvent<V, &V::CameraShake>("CameraShake");
    RegisterAnimationEvent<V, &V::enterAttackEvent>("enterAttackEvent");
    RegisterAnimationEvent<V, &V::Stay>("Stay");
    RegisterAnimationEvent<V, &V::stay>("stay");
}

// Exposes the fade as plain fields rather than methods: script sets dead or revive, and the next
// Update acts on it. The ice look, by contrast, is applied directly by the method calls.
void AnimationEventView::Reflect(ClassBuilder<AnimationEventView>& c) {
    c.Doc("Relays a character's clip events to the AnimationEvent chunks; death fade and ice look.");
    c.StaticProperty("anilist", +[] { return AnimationRelay::Slots(); }).Doc("argument slots [0]..[3] of the relays");
    c.Field("dead", &AnimationEventView::dead).Doc("run the death fade");
    c.Field("revive", &AnimationEventView::revive).Doc("restore full opacity once");
    c.Field("fadespeed", &AnimationEventView::fadespeed);
    c.Field("curvalue", &AnimationEventView::curvalue);
    c.Method("Ice", &AnimationEventView::Ice);
    c.Method("BackToIce", &AnimationEventView::BackToIce);
    c.Method("DispatchEvent", &AnimationEventView::DispatchEvent).Args({"name"});
}

}  // namespace tessary
