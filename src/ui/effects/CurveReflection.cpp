// How templates and scripts see animation curves: a curve is saved as its keys and wrap modes,
// `{"keys": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1}, ...]}`.
#include "ui/effects/CurveReflection.h"

#include "platform/math/AnimationCurve.h"
#include "platform/reflect/ClassRegistry.h"

namespace tessary {

// Registers from the parts up: the wrap modes and keys come first, then the curve, whose members
// use both.
void RegisterCurveTypes() {
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<WrapMode>("WrapMode")
        .Value("Clamp", WrapMode::Clamp)
        .Value("Loop", WrapMode::Loop)
        .Value("PingPong", WrapMode::PingPong)
        .Doc("what a curve does outside its keys");
    // Keys are exposed as plain fields, so a saved key can be written field by field. The
    // constructors take no values, two floats or four, which lets a script build a key with or
    // without tangents.
    r.Register<Keyframe>("Keyframe", [](ClassBuilder<Keyframe>& c) {
        c.ValueType().Doc("One key of an animation curve.");
        c.Constructor<>();
        c.Constructor<float, float>();
        c.Constructor<float, float, float, float>();
        c.Field("time", &Keyframe::time);
        c.Field("value", &Keyframe::value);
        c.Field("inTangent", &Keyframe::inTangent);
        c.Field("outTangent", &Keyframe::outTangent);
    });
    r.Register<AnimationCurve>("AnimationCurve", [](ClassBuilder<AnimationCurve>& c) {
        c.ValueType().Doc("A keyframed float curve (cubic Hermite segments).");
        c.Constructor<>();
        c.StaticMethod("Linear", &AnimationCurve::Linear).Args({"timeStart", "valueStart", "timeEnd", "valueEnd"});
        c.StaticMethod("EaseInOut", &AnimationCurve::EaseInOut)
            .Args({"timeStart", "valueStart", "timeEnd", "valueEnd"});
        c.StaticMethod("Constant", &AnimationCurve::Constant).Args({"timeStart", "timeEnd", "value"});
        // Reading gives the keys of a const curve, so changing the returned list does not change
        // the curve; the list has to be assigned back, which replaces the keys through SetKeys.
        c.Property("keys", +[](const AnimationCurve& a) { return a.keys(); },
                   +[](AnimationCurve& a, std::vector<Keyframe> keys) { a.SetKeys(std::move(keys)); })
            .Usage(kUsageDefault);
        c.Field("preWrapMode", &AnimationCurve::preWrapMode);
        c.Field("postWrapMode", &AnimationCurve::postWrapMode);
        c.Method("Evaluate", &AnimationCurve::Evaluate).Args({"time"});
        // The wrapper fixes the form scripts see to a time and a value, and passes AddKey's own
        // result back to the caller.
        c.Method("AddKey", +[](AnimationCurve& a, float time, float value) { return a.AddKey(time, value); })
            .Args({"time", "value"});
        // Has a getter only: the length follows from the keys and cannot be assigned.
        c.Property("length", &AnimationCurve::length);
    });
}

}  // namespace tessary
