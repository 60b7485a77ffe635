/*
 * Prepares the text of one flying comment, measures it and stops its movement. SetText has to run
 * first, because it stores the text handle that CalcTextWidth reads and sets the string being
 * measured. KillMove can be reached from scripts and again from the component's destruction. The
 * flight's ends and the tween are not set here, only exposed or killed.
 */
#include "ui/marquee/BulletScreenTextElement.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Text.h"

namespace tessary {

bool BulletScreenTextElement::SetText(const std::string& text, const Color& color, ScrollDirection direction) {
    scrollDirection = direction;
    Text* content = sceneObject()->GetComponentInChildren<Text>(true);
    // When this lookup fails, the new direction is already stored, while textContent keeps the
    // handle it had.
    if (!content) {
        Log::Error("BulletScreenTextElement.SetText(), not found Text!");
        return false;
    }
    textContent = Handle<Text>(content);
    content->SetAlignment(direction == ScrollDirection::LeftToRight ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft);
    ContentSizeFitter* fitter = content->sceneObject()->GetComponent<ContentSizeFitter>();
    // A fitter already on the node is reused, so repeated calls do not add a second one.
    if (!fitter) fitter = content->sceneObject()->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    content->SetText(text);
    content->SetColor(color);
    return true;
}

float BulletScreenTextElement::CalcTextWidth() {
    // The text's preferred width is already in canvas units (the generator's pixels divided by
    // the canvas's pixels per unit).
    const Text* content = textContent.TryGet();
    // A missing text measures as 0, which replaces any earlier width.
    textWidth = content ? content->preferredWidth() : 0.0f;
    return textWidth;
}

void BulletScreenTextElement::KillMove() {
    if (tweener.IsActive()) tweener.Kill();
}

void BulletScreenTextElement::Reflect(ClassBuilder<BulletScreenTextElement>& c) {
    c.Doc("One flying comment of a bullet screen.");
    c.Field("textWidth", &BulletScreenTextElement::textWidth, kUsageScript);
    c.Field("scrollDirection", &BulletScreenTextElement::scrollDirection, kUsageScript);
    c.Field("startPos", &BulletScreenTextElement::startPos, kUsageScript);
    c.Field("endPos", &BulletScreenTextElement::endPos, kUsageScript);
    c.Field("textContent", &BulletScreenTextElement::textContent, kUsageScript);
    // Scripts get only a yes or no, not the tween itself.
    c.Property("tweener", +[](const BulletScreenTextElement& e) { return e.tweener.IsActive(); })
        .Doc("true while the comment flies");
    c.Method("CalcTextWidth", &BulletScreenTextElement::CalcTextWidth);
    c.Method("KillMove", &BulletScreenTextElement::KillMove);
}

}  // namespace tessary
