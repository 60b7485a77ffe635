/*
 * Holds two shakes that differ in how they place their object. ShakeComponent computes each
 * position from the rest position rec, applies it in Update and again before rendering, and puts
 * the object back after rendering, where it also ends the shake. y_shake works in physics steps on
 * the world position, taking off its previous offset before adding the next, and runs until it is
 * disabled.
 */
#include "actors/ShakeComponent.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace tessary {

double ShakeComponent::Clock() const { return data_.useUnscaledTime ? Time::unscaledTime() : Time::time(); }

void ShakeComponent::StartShake(const ShakeData& data) {
    // During a shake the object may be displaced, so it goes back to the known rest position;
    // recording the current one would make the offset permanent.
    if (shaking_)
        transform()->SetLocalPosition(rec);
    else
        rec = transform()->localPosition();
    // Must be stored before the clock is read, because Clock() chooses scaled or unscaled time
    // from data_.
    data_ = data;
    shaking_ = true;
    startTime = static_cast<float>(Clock());
}

void ShakeComponent::ApplyOffset() {
    if (!shaking_) return;
    const float elapsed = static_cast<float>(Clock() - startTime);
    // With a duration of 0.5 s, 0.2 s elapsed gives t = 0.4. A duration of 0 or less goes straight
    // to t = 1, and OnPostRender ends that shake at its first check.
    const float t = data_.duration > 0.0f ? std::min(elapsed / data_.duration, 1.0f) : 1.0f;
    const Vector3 offset = data_.dir * data_.ac.Evaluate(t);
    Transform* tr = transform();
    // Starts from rec each time, so the two calls per frame do not add up. Other code that moves
    // the object during a shake must change rec, or its move is lost.
    tr->SetLocalPosition(rec + tr->up() * offset.y + tr->right() * offset.x + tr->forward() * offset.z);
}

void ShakeComponent::Update() { ApplyOffset(); }

void ShakeComponent::OnPreRender() {
    // A one-time request, handled before ApplyOffset so that this render already uses the new rest
    // position.
    if (updateRecOnPreRender) {
        rec = transform()->localPosition();
        updateRecOnPreRender = false;
    }
    ApplyOffset();
}

void ShakeComponent::OnPostRender() {
    if (!shaking_) return;
    transform()->SetLocalPosition(rec);
    // Checked after the object is back at rest, so the last frame leaves no offset behind.
    if (Clock() - startTime >= data_.duration) shaking_ = false;
}

void y_shake::OnEnable() {
    thisPosition = transform()->position();
    defaultposition = thisPosition;
    timebase = 0.0f;
    timer = 0.0f;
    shakePosition = Vector3();
}

// Returns to the world position recorded on enabling, which also undoes any movement made by other
// code since then.
void y_shake::OnDisable() { transform()->SetPosition(thisPosition); }

void y_shake::FixedUpdate() {
    const float step = static_cast<float>(Time::fixedDeltaTime());
    // Removing the last offset keeps movement made by other code and stops the offsets from piling
    // up.
    const Vector3 base = transform()->position() - shakePosition;
    // Both counters advance together during the delay, so their difference stays 0; then timer
    // stops and the difference is the time since the shake began. With startTime 0.04 and steps of
    // 0.02, the third call is the first to move the object, at curve time 0.
    const float v = curve.Evaluate(Speed * (timebase - timer));
    const Vector3 offset = directionStrength * v;
    if (timer >= startTime) {
        shakePosition = offset;
        transform()->SetPosition(base + offset);
    } else {
        timer += step;
    }
    timebase += step;
}

void ShakeData::Reflect(ClassBuilder<ShakeData>& c) {
    c.ValueType();
    c.Doc("A camera shake: curve over normalised time, amplitude per local axis, duration, clock.");
    c.Constructor<>();
    c.Field("ac", &ShakeData::ac);
    c.Field("dir", &ShakeData::dir);
    c.Field("duration", &ShakeData::duration);
    c.Field("useUnscaledTime", &ShakeData::useUnscaledTime).Doc("shake on real time (also while paused)");
}

void ShakeComponent::Reflect(ClassBuilder<ShakeComponent>& c) {
    c.Doc("Shakes its camera object by a ShakeData around a rest position.");
    c.Field("rec", &ShakeComponent::rec).Doc("rest local position");
    c.Field("updateRecOnPreRender", &ShakeComponent::updateRecOnPreRender);
    c.Field("testData", &ShakeComponent::testData);
    c.Property("startTime", +[](const ShakeComponent& s) { return s.startTime; });
    c.Property("isShaking", &ShakeComponent::isShaking);
    c.Method("StartShake", &ShakeComponent::StartShake).Args({"data"});
    c.Method("UpdateRec", &ShakeComponent::UpdateRec).Args({"rec"});
    c.Method("UpdateRecOnPreRender", &ShakeComponent::UpdateRecOnPreRender);
    c.Method("Test", &ShakeComponent::Test);
}

void y_shake::Reflect(ClassBuilder<y_shake>& c) {
    c.Doc("A physics-step shake by a curve along a direction, after a delay.");
    c.Field("startTime", &y_shake::startTime).Doc("delay in seconds");
    c.Field("directionStrength", &y_shake::directionStrength);
    c.Field("Speed", &y_shake::Speed);
    c.Field("curve", &y_shake::curve);
    c.Field("cam", &y_shake::cam);
}

}  // namespace tessary
