#pragma once
// Camera shakes.
//   ShakeData       a shake: curve `ac` over normalised time, amplitude `dir` per local axis,
//                   `duration` seconds, on unscaled (real) or scaled time
//   ShakeComponent  runs one ShakeData on its object: before its camera renders the object is put
//                   at rest + its own up/right/forward x curve x dir, after rendering back at rest
//                   (so the rest pose is what the game logic sees); a new shake restarts from rest
//   y_shake         a physics-step shake along `directionStrength` by `curve`, after a delay of
//                   `startTime` seconds, running while the component is enabled
#include "platform/math/AnimationCurve.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Camera;

struct ShakeData {
    AnimationCurve ac;
    Vector3 dir;
    float duration = 0.0f;
    bool useUnscaledTime = false;
    friend bool operator==(const ShakeData& a, const ShakeData& b) {
        return a.ac.keys() == b.ac.keys() && a.dir == b.dir && a.duration == b.duration &&
               a.useUnscaledTime == b.useUnscaledTime;
    }
    static void Reflect(ClassBuilder<ShakeData>& c);
};

class ShakeComponent : public Behaviour {
    TESSARY_COMPONENT(ShakeComponent, Behaviour)

public:
    float startTime = 0.0f;
    Vector3 rec;
    bool updateRecOnPreRender = false;
    ShakeData testData;

    void StartShake(const ShakeData& data);
    bool isShaking() const { return shaking_; }
    void UpdateRec(const Vector3& value) { rec = value; }
    void UpdateRecOnPreRender() { updateRecOnPreRender = true; }
    void Test() { StartShake(testData); }

    static void Reflect(ClassBuilder<ShakeComponent>& c);

protected:
    void Update() override;
    void OnPreRender() override;
    void OnPostRender() override;

private:
    double Clock() const;
    void ApplyOffset();

    ShakeData data_;
    bool shaking_ = false;
};

class y_shake : public Behaviour {
    TESSARY_COMPONENT(y_shake, Behaviour)

public:
    float startTime = 0.0f;
    Vector3 directionStrength{0, 1, 0};
    float Speed = 1.0f;
    AnimationCurve curve{{0.0f, 0.0f, 0, 0},   {0.13f, 0.4f, 0, 0}, {0.33f, -0.33f, 0, 0},
                         {0.5f, 0.17f, 0, 0}, {0.71f, -0.12f, 0, 0}, {1.0f, 0.0f, 0, 0}};
    float timebase = 0.0f;
    float timer = 0.0f;
    Vector3 thisPosition;
    Vector3 shakePosition;
    Vector3 defaultposition;
    Handle<Camera> cam;

    static void Reflect(ClassBuilder<y_shake>& c);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
};

}  // namespace tessary
