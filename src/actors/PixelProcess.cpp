/*
 * Animates the radius of a colour-grading ring and hands it, with its centre and grading values,
 * to the child mesh renderers. Awake collects the renderers; StartChange, StopChange and the
 * setters only alter fields, and Update moves the radius and writes the result out. A change
 * therefore becomes visible at the next Update, whichever way the fields were set.
 */
#include "actors/PixelProcess.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace tessary {

// Collected once, inactive children included, so renderers added later do not get the effect.
// Update skips handles that no longer resolve.
void PixelProcess::Awake() {
    for (MeshRenderer* r : sceneObject()->GetComponentsInChildren<MeshRenderer>(true)) renderers_.emplace_back(r);
}

// The target's position is copied once, so the ring does not follow a target that moves. Without a
// target the centre stays as SetTargetPosition last left it.
void PixelProcess::StartChange() {
    if (const SceneObject* target = Target.TryGet()) TargetPosition = target->transform()->position();
    distance = 0.0f;
    status = PixelStatus::Spread;
}

void PixelProcess::StopChange() {
    status = PixelStatus::None;
    TargetPosition = infinity;
    distance = 0.0f;
}

void PixelProcess::Update() {
    // At the default changespeed of 10, a frame of 0.02 seconds moves the radius by 0.2.
    const float step = static_cast<float>(Time::deltaTime()) * changespeed;
    switch (status) {
        case PixelStatus::Spread: distance += step; break;
        case PixelStatus::Back: distance -= step; break;
        case PixelStatus::None: break;
        // Reached only by a value outside the enum. It returns before the loop below, so the
        // renderers keep the values they last received.
        default: distance = 0.0f; return;
    }
    // Ends a shrinking ring at exactly 0: from 0.15 a step of 0.2 gives -0.05, which becomes 0
    // with status None.
    if (distance < 0.001f) {
        distance = 0.0f;
        status = PixelStatus::None;
    } else if (distance > static_cast<float>(maxDistance)) {
        // The radius keeps the step that passed the limit: with maxDistance 5, going from 4.9 by
        // 0.2 stops at 5.1.
        status = PixelStatus::None;
    }
    // Runs in status None too, so edits to the contrast, saturation or colour values show without
    // a moving ring.
    for (const auto& h : renderers_) {
        MeshRenderer* r = h.TryGet();
        if (!r) continue;
        // Reading the renderer's block first keeps properties set by other code, which writing a
        // fresh block would drop. block_ is only scratch space, refilled for each renderer.
        r->GetPropertyBlock(block_);
        block_.SetFloat("_Contrast", Contrast);
        block_.SetFloat("_Saturation", Saturation);
        block_.SetFloat("_bluepixel", bluefix);
        block_.SetFloat("_redpixel", redfix);
        block_.SetFloat("_greenpixel", greenfix);
        block_.SetFloat("_distance", distance);
        block_.SetVector("_position", Vector4(TargetPosition.x, TargetPosition.y, TargetPosition.z, 0.0f));
        r->SetPropertyBlock(block_);
    }
}

void PixelProcess::Reflect(ClassBuilder<PixelProcess>& c) {
    c.Doc("A colour-grading ring spreading from a target over the child mesh renderers.");
    c.Enum<PixelStatus>("PixelStatus")
        .Value("None", PixelStatus::None)
        .Value("Spread", PixelStatus::Spread)
        .Value("Back", PixelStatus::Back);
    c.Field("status", &PixelProcess::status);
    c.Field("maxDistance", &PixelProcess::maxDistance);
    c.Field("changespeed", &PixelProcess::changespeed).Doc("radius growth per second");
    c.Field("redfix", &PixelProcess::redfix);
    c.Field("bluefix", &PixelProcess::bluefix);
    c.Field("greenfix", &PixelProcess::greenfix);
    c.Field("Contrast", &PixelProcess::Contrast);
    c.Field("Saturation", &PixelProcess::Saturation);
    c.Field("Target", &PixelProcess::Target);
    c.Field("TargetPosition", &PixelProcess::TargetPosition);
    c.Field("distance", &PixelProcess::distance);
    c.Method("SetTarget", &PixelProcess::SetTarget).Args({"go"});
    c.Method("SetTargetPosition", &PixelProcess::SetTargetPosition).Args({"position", "distance"});
    c.Method("SetStatus", &PixelProcess::SetStatus).Args({"value"});
    c.Method("StartChange", &PixelProcess::StartChange);
    c.Method("StopChange", &PixelProcess::StopChange);
}

}  // namespace tessary
