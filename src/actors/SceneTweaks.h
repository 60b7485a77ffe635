#pragma once
// Small scene components:
//   ChangeMaterialBlock  tints its renderer's "_Color" through a property block, at once or tweened
//   Rotate               spins its object at 100 degrees per second about the world vertical axis
//   StaticBatch          combines the static meshes below it (not those under an animator) when
//                        created; asks the package to drop unused assets when destroyed
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace tessary {

class Renderer;

class ChangeMaterialBlock : public Behaviour {
    TESSARY_COMPONENT(ChangeMaterialBlock, Behaviour)

public:
    Handle<Renderer> render;

    void ChangeMaterialParams(const Color& color, float duration);
    void ChangeMaterialParams(const Color& color);

    static void Reflect(ClassBuilder<ChangeMaterialBlock>& c);

protected:
    void OnDestroy() override;

private:
    void Write(const Color& color);
    static inline MaterialPropertyBlock block_;
    Tweener tween_;
    Color value_;
};

class Rotate : public Behaviour {
    TESSARY_COMPONENT(Rotate, Behaviour)

public:
    static constexpr float DegreesPerSecond = 100.0f;
    static void Reflect(ClassBuilder<Rotate>& c);

protected:
    void Update() override;

private:
    bool recorded_ = false;
    Vector3 euler_;
};

class StaticBatch : public Behaviour {
    TESSARY_COMPONENT(StaticBatch, Behaviour)

public:
    Handle<SceneObject> root;
    // The nodes combined when created (0 or at least 2).
    int combinedCount() const { return combined_; }

    static void Reflect(ClassBuilder<StaticBatch>& c);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int combined_ = 0;
};

}  // namespace tessary
