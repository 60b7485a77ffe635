#pragma once
// BulletScreenTextElement: the component on one flying comment. It keeps the comment's width,
// direction and flight ends and owns the flight tween; destroying the comment kills the tween.
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"
#include "ui/marquee/BulletScreenTypes.h"

namespace tessary {

class Text;

class BulletScreenTextElement : public Behaviour {
    TESSARY_COMPONENT(BulletScreenTextElement, Behaviour)

public:
    static void Reflect(ClassBuilder<BulletScreenTextElement>& c);

    // Finds the text below the comment and sets its alignment (middle-left for RightToLeft,
    // middle-right for LeftToRight), a preferred-width fitter, the text and its colour. False (and
    // the log line "BulletScreenTextElement.SetText(), not found Text!") when there is no text.
    bool SetText(const std::string& text, const Color& color, ScrollDirection direction);
    // The text's preferred width in canvas units, kept in textWidth.
    float CalcTextWidth();
    void KillMove();

    float textWidth = 0.0f;
    ScrollDirection scrollDirection = ScrollDirection::RightToLeft;
    Vector3 startPos;
    Vector3 endPos;
    Handle<Text> textContent;
    Tweener tweener;

protected:
    void OnDestroy() override { KillMove(); }
};

}  // namespace tessary
