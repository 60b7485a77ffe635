/*
 * Plays a list of steps on one node by adding offsets to whatever values the node has at the
 * moment. Enabling saves the node's values and loads the first step; each physics step then swaps
 * the previous offset for a new one and loads the next step when the time is up. The index field
 * links these parts: it names the step to load next, and zero means that none has been loaded yet.
 */
#include "ui/effects/FloatingShow.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "ui/effects/FloatingText.h"

namespace tessary {
namespace {

// Colour offsets are added as plain vectors with alpha in w, so an amplitude may be negative, such
// as w = -1 for a fade.
Vector4 ToVector(const Color& c) { return Vector4(c.r, c.g, c.b, c.a); }
Color ToColor(const Vector4& v) { return Color(v.x, v.y, v.z, v.w); }
Vector4 Mul(const Vector4& v, float s) { return Vector4(v.x * s, v.y * s, v.z * s, v.w * s); }

}  // namespace

void FloatingShow::OnEnable() {
    // Cleared first, so that without a step list both FixedUpdate and OnDisable leave the node
    // alone.
    playing_ = false;
    if (!floatcfg) return;
    Graphic* g = sceneObject()->GetComponent<Graphic>();
    graphic = g ? Handle<Graphic>(g) : Handle<Graphic>();
    defaultposition = transform()->localPosition();
    defaultscale = transform()->localScale();
    defaultColor = g ? g->color() : Color::white();
    // Set only after the defaults are saved, because OnDisable writes them back whenever this flag
    // is set.
    playing_ = true;
    StartStep();
}

void FloatingShow::StartStep() {
    const FloatingText* cfg = floatcfg.TryGet();
    // Past the last step nothing is reset, so the last step stays loaded: its time runs on, u
    // grows beyond 1, and the curves' wrap modes decide what the node shows.
    if (!cfg || index >= static_cast<int>(cfg->floatitems.size()) || index < 0) return;
    const FloatingItem& item = cfg->floatitems[static_cast<std::size_t>(index)];
    timebase = 0.0f;
    timer = 0.0f;
    shakePosition = thisPosition = Vector3(0, 0, 0);
    shakeScale = thisScale = Vector3(0, 0, 0);
    shakeColor = Vector4(0, 0, 0, 0);
    thisColor = Vector4(0, 0, 0, 1);
    // Curves and amplitudes are taken over from the step here, so an edit to a step that is
    // already playing shows only when that step is next started.
    poscurve = item.PosCurve;
    scalecurve = item.ScaleCurve;
    colorcurve = item.AlphaTransCurve;
    duration = item.duration;
    Speed = item.duration > 0.0f ? 1.0f / item.duration : 0.0f;
    directionStrength = item.Transdirection;
    ScaleStrength = item.Scaledirection;
    ColorStrength = item.Alphadirection;
    ++index;
}

void FloatingShow::FixedUpdate() {
    if (!playing_ || index == 0) return;  // no step has started (no or empty step list)
    Transform* t = transform();
    Graphic* g = graphic.TryGet();
    // Taking off the last offset keeps movement made by other code. With a last offset of 10 and a
    // node moved from 110 to 115, the base is 105; a new offset of 12 puts it at 117.
    thisPosition = t->localPosition() - shakePosition;
    thisScale = t->localScale() - shakeScale;
    if (g) thisColor = ToVector(g->color()) - shakeColor;
    const float u = StepProgress(Speed, timebase, timer, duration);
    shakePosition = Vector3::Scale(directionStrength, Vector3(1, 1, 1) * poscurve.Evaluate(u));
    shakeScale = ScaleStrength * scalecurve.Evaluate(u);
    shakeColor = Mul(ColorStrength, colorcurve.Evaluate(u));
    t->SetLocalPosition(shakePosition + thisPosition);
    if (g) g->SetColor(ToColor(shakeColor + thisColor));
    t->SetLocalScale(shakeScale + thisScale);
    timebase += static_cast<float>(Time::fixedDeltaTime());
    // With a duration of 1 and physics steps of 0.25, u takes the values 0, 0.25, 0.5 and 0.75
    // before the next step loads. A step without length is applied once at u = 1.
    if (duration <= timebase) StartStep();
}

void FloatingShow::OnDisable() {
    if (!playing_) return;
    playing_ = false;
    // The saved values are written back as they were, so changes other code made to them while the
    // effect ran are undone too.
    transform()->SetLocalPosition(defaultposition);
    transform()->SetLocalScale(defaultscale);
    if (Graphic* g = graphic.TryGet()) g->SetColor(defaultColor);
    index = 0;
}

// The running state is marked for script use, unlike the step list; the three curves of the
// current step are not registered.
void FloatingShow::Reflect(ClassBuilder<FloatingShow>& c) {
    c.Doc("Moves, scales and tints its node through the steps of a FloatingText (physics steps).");
    c.Field("floatcfg", &FloatingShow::floatcfg).Doc("the step list; none leaves the node alone");
    c.Field("graphic", &FloatingShow::graphic, kUsageScript);
    c.Field("directionStrength", &FloatingShow::directionStrength, kUsageScript);
    c.Field("ScaleStrength", &FloatingShow::ScaleStrength, kUsageScript);
    c.Field("ColorStrength", &FloatingShow::ColorStrength, kUsageScript);
    c.Field("Speed", &FloatingShow::Speed, kUsageScript);
    c.Field("timebase", &FloatingShow::timebase, kUsageScript);
    c.Field("timer", &FloatingShow::timer, kUsageScript);
    c.Field("thisPosition", &FloatingShow::thisPosition, kUsageScript);
    c.Field("thisScale", &FloatingShow::thisScale, kUsageScript);
    c.Field("thisColor", &FloatingShow::thisColor, kUsageScript);
    c.Field("shakePosition", &FloatingShow::shakePosition, kUsageScript);
    c.Field("shakeScale", &FloatingShow::shakeScale, kUsageScript);
    c.Field("shakeColor", &FloatingShow::shakeColor, kUsageScript);
    c.Field("defaultposition", &FloatingShow::defaultposition, kUsageScript);
    c.Field("defaultscale", &FloatingShow::defaultscale, kUsageScript);
    c.Field("defaultColor", &FloatingShow::defaultColor, kUsageScript);
    c.Field("duration", &FloatingShow::duration, kUsageScript);
    c.Field("index", &FloatingShow::index, kUsageScript).Doc("the next step to start");
}

}  // namespace tessary
