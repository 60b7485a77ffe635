/*
 * Fades a colour from a base to a target after a waiting time. ColorBlendState holds the timing
 * and computes each frame's colour without knowing what is drawn; the two components feed it the
 * colour currently on their image or sprite renderer and write back the result. OnEnable must run
 * before Step does anything, because Restart is what sets startanimation.
 */
#include "ui/visuals/ColorBlend.h"

#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {

// Writes next only when it returns true, so callers must not use it otherwise.
bool ColorBlendState::Step(const Color& current, float deltaTime, Color& next) {
    if (!startanimation) return false;
    // Whole frames are waited: with a delay of 0.1 and frames of 0.04 s, three calls wait and the
    // fourth starts blending. The surplus 0.02 s is not carried into the blend.
    if (delaytime > waitdelaytime) {
        waitdelaytime += deltaTime;
        return false;
    }
    // The end is noticed one call after the target colour was written, or straight after the delay
    // if base and target are equal.
    if (current == targetColor) {
        startanimation = false;
        return false;
    }
    // With usetime 2 and frames of 0.125 s, totaltime grows by 0.25 and the target is reached in
    // four frames. The clamp stops a long frame from overshooting.
    totaltime += deltaTime * usetime;
    next = Color::Lerp(baseColor, targetColor, Mathf::Clamp01(totaltime));
    return true;
}

void AlphaUITrans::OnEnable() {
    sp = Handle<Image>(sceneObject()->GetComponent<Image>());
    state.Restart();
    // Applied at once, so the base colour shows during the delay and replaces the target colour
    // left by an earlier run.
    if (Image* image = sp.TryGet()) image->SetColor(state.baseColor);
}

void AlphaUITrans::Update() {
    Image* image = sp.TryGet();
    if (!image) return;
    Color next;
    if (state.Step(image->color(), static_cast<float>(world()->time().deltaTime()), next)) image->SetColor(next);
}

void AlphaTrans::OnEnable() {
    sp = Handle<SpriteRenderer>(sceneObject()->GetComponent<SpriteRenderer>());
    state.Restart();
    if (SpriteRenderer* r = sp.TryGet()) r->SetColor(state.baseColor);
}

void AlphaTrans::Update() {
    SpriteRenderer* r = sp.TryGet();
    if (!r) return;
    Color next;
    if (state.Step(r->color(), static_cast<float>(world()->time().deltaTime()), next)) r->SetColor(next);
}

namespace {

// Shared by both components, whose settings sit inside state and so need accessor lambdas, not
// member pointers. The last three properties have no setter, leaving the running blend read-only
// through them.
template <class T>
void ReflectBlend(ClassBuilder<T>& c) {
    c.Property("targetColor", +[](const T& t) { return t.state.targetColor; },
               +[](T& t, Color v) { t.state.targetColor = v; }).Usage(kUsageDefault);
    c.Property("baseColor", +[](const T& t) { return t.state.baseColor; },
               +[](T& t, Color v) { t.state.baseColor = v; }).Usage(kUsageDefault);
    c.Property("usetime", +[](const T& t) { return t.state.usetime; },
               +[](T& t, float v) { t.state.usetime = v; }).Usage(kUsageDefault).Doc("blend rate per second");
    c.Property("delaytime", +[](const T& t) { return t.state.delaytime; },
               +[](T& t, float v) { t.state.delaytime = v; }).Usage(kUsageDefault).Doc("seconds before the blend");
    c.Property("waitdelaytime", +[](const T& t) { return t.state.waitdelaytime; });
    c.Property("totaltime", +[](const T& t) { return t.state.totaltime; });
    c.Property("startanimation", +[](const T& t) { return t.state.startanimation; });
}

}  // namespace

void AlphaUITrans::Reflect(ClassBuilder<AlphaUITrans>& c) {
    c.Doc("Blends its node's image from baseColor to targetColor after a delay.");
    ReflectBlend(c);
    c.Method("SetDelayTime", &AlphaUITrans::SetDelayTime).Args({"delaytime", "useTime"});
}

void AlphaTrans::Reflect(ClassBuilder<AlphaTrans>& c) {
    c.Doc("Blends its node's sprite renderer from baseColor to targetColor after a delay.");
    ReflectBlend(c);
    c.Method("SetDelayTime", &AlphaTrans::SetDelayTime).Args({"delaytime"});
}

}  // namespace tessary
