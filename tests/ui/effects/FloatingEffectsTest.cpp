// Floating steps on physics steps: a rising text whose steps add up, the reset when disabled, the
// colour and scale channels, alpha steps fading a counter, and step lists that are missing, empty
// or have steps without length.
#include <gtest/gtest.h>

#include "ui/UiScreenFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/effects/FloatingShow.h"
#include "ui/effects/FloatingText.h"
#include "ui/effects/Formating2.h"

namespace tessary::testing {
namespace {

FloatingItem Rise(float height, float seconds) {
    FloatingItem item;
    item.PosCurve = AnimationCurve::Linear(0, 0, 1, 1);
    item.Transdirection = Vector3(0, height, 0);
    item.duration = seconds;
    return item;
}

struct Floating : UiScreenFixture {
    FloatingText* cfg = nullptr;
    RectTransform* label = nullptr;
    Text* text = nullptr;

    Floating() {
        cfg = world.CreateObject("Steps")->AddComponent<FloatingText>();
        label = NewRect("Label", canvas, {100, 30}, {10, 20});
        label->sceneObject()->SetActive(false);
        text = label->sceneObject()->AddComponent<Text>();
    }
    void Seconds(double s) { FramesUntil([] { return false; }, s, 0.02); }
};

TEST(FloatingEffectsTest, StepsRiseAddUpAndDisablingPutsTheNodeBack) {
    Floating f;
    f.cfg->floatitems = {Rise(30, 1.0f), Rise(10, 0.5f)};
    FloatingShow* show = f.label->sceneObject()->AddComponent<FloatingShow>();
    show->floatcfg = Handle<FloatingText>(f.cfg);
    f.label->sceneObject()->SetActive(true);
    const Vector3 start = f.label->localPosition();
    // The curve is read before time advances, so the node trails by a physics step or two.
    f.Seconds(0.5);
    EXPECT_NEAR(f.label->localPosition().y - start.y, 15.0f, 2.0f);
    f.Seconds(0.6);
    EXPECT_EQ(show->index, 2);  // the second step has started
    // The last offset of the first step (30) stayed, and the second step adds to it.
    EXPECT_GE(f.label->localPosition().y - start.y, 29.0f);
    EXPECT_LE(f.label->localPosition().y - start.y, 33.0f);
    f.Seconds(0.6);
    EXPECT_NEAR(f.label->localPosition().y - start.y, 40.0f, 0.5f);
    f.Seconds(1.0);
    EXPECT_NEAR(f.label->localPosition().y - start.y, 40.0f, 0.5f);  // past its end the curve holds 1
    show->SetEnabled(false);
    EXPECT_NEAR((f.label->localPosition() - start).magnitude(), 0.0f, 1e-4);
    EXPECT_EQ(show->index, 0);
}

TEST(FloatingEffectsTest, ColourAndScaleFollowTheirCurves) {
    Floating f;
    FloatingItem item;
    item.AlphaTransCurve = AnimationCurve::Linear(0, 0, 1, 1);
    item.Alphadirection = Vector4(0, 0, 0, -1);
    item.ScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    item.Scaledirection = Vector3(1, 1, 0);
    item.PosCurve = AnimationCurve::Constant(0, 1, 0);
    item.duration = 1.0f;
    f.cfg->floatitems = {item};
    FloatingShow* show = f.label->sceneObject()->AddComponent<FloatingShow>();
    show->floatcfg = Handle<FloatingText>(f.cfg);
    f.label->sceneObject()->SetActive(true);
    f.Seconds(1.2);
    EXPECT_NEAR(f.text->color().a, 0.0f, 1e-4);
    EXPECT_NEAR(f.label->localScale().x, 2.0f, 1e-4);
    EXPECT_NEAR(f.label->localScale().z, 1.0f, 1e-5);
    f.label->sceneObject()->SetActive(false);
    EXPECT_NEAR(f.text->color().a, 1.0f, 1e-5);
    EXPECT_NEAR(f.label->localScale().x, 1.0f, 1e-5);
}

TEST(FloatingEffectsTest, AlphaStepsFadeTheCanvasGroup) {
    Floating f;
    FloatingItem fade;
    fade.AlphaTransCurve = AnimationCurve::Linear(0, 0, 1, 1);
    fade.Alphadirection = Vector4(0, 0, 0, -1);
    fade.duration = 1.0f;
    FloatingItem hold = fade;
    hold.Alphadirection = Vector4(0, 0, 0, 0);
    f.cfg->floatitems = {fade};
    CanvasGroup* group = f.label->sceneObject()->AddComponent<CanvasGroup>();
    Formating2* alpha = f.label->sceneObject()->AddComponent<Formating2>();
    alpha->floatcfg = Handle<FloatingText>(f.cfg);
    f.label->sceneObject()->SetActive(true);
    f.Seconds(0.5);
    EXPECT_NEAR(group->alpha(), 0.5f, 0.07);
    f.Seconds(0.6);
    EXPECT_NEAR(group->alpha(), 0.0f, 1e-4);
    alpha->SetEnabled(false);
    EXPECT_EQ(alpha->index, 0);
    EXPECT_NEAR(group->alpha(), 0.0f, 1e-4);  // not restored
    f.cfg->floatitems = {hold};
    alpha->SetEnabled(true);
    f.Seconds(0.3);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);  // w = 0 holds the alpha at 1
}

TEST(FloatingEffectsTest, MissingEmptyAndZeroLengthStepsLeaveTheNodeSound) {
    Floating f;
    FloatingShow* show = f.label->sceneObject()->AddComponent<FloatingShow>();
    f.label->sceneObject()->SetActive(true);  // no step list
    const Vector3 start = f.label->localPosition();
    f.Seconds(0.2);
    EXPECT_NEAR((f.label->localPosition() - start).magnitude(), 0.0f, 1e-5);
    show->SetEnabled(false);
    show->floatcfg = Handle<FloatingText>(f.cfg);  // empty list
    show->SetEnabled(true);
    f.Seconds(0.2);
    EXPECT_NEAR((f.label->localPosition() - start).magnitude(), 0.0f, 1e-5);
    show->SetEnabled(false);
    f.cfg->floatitems = {Rise(30, 0.0f), Rise(10, 0.0f)};  // no length: each step is at its end at once
    show->SetEnabled(true);
    f.Seconds(0.1);
    const Vector3 moved = f.label->localPosition() - start;
    EXPECT_TRUE(std::isfinite(moved.y));
    EXPECT_GE(moved.y, 30.0f - 1e-3);
}

}  // namespace
}  // namespace tessary::testing
