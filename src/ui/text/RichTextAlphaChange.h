#pragma once
// RichTextAlphaChange: while enabled, every time its text's mesh is marked dirty it sets the alpha
// digits of the text's "<color=#RRGGBBAA>" tags to the text colour's alpha (RichTextAlpha), so the
// mesh about to be built fades its rich-text colours with the text. Txt is the text (its own when
// unset).
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Text.h"

namespace tessary {

template <class T>
class ClassBuilder;

class RichTextAlphaChange : public Behaviour {
    TESSARY_COMPONENT(RichTextAlphaChange, Behaviour)

public:
    static const std::string RichColorReg;
    static constexpr float ColorMax = 255.0f;

    RichTextAlphaChange() = default;

    static void Reflect(ClassBuilder<RichTextAlphaChange>& c);

    Handle<Text> Txt;
    // Kept for scripts that read them; the alpha is recomputed on every notification.
    float _prevAlpha = 0.0f;
    std::string _hexAlpha;

    // What the notification does: rewrite the tags of Txt for its current alpha.
    void OnTextVerticesDirty();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Handle<Text> registeredWith_;
    ListenerId callback_;
    bool rewriting_ = false;
};

}  // namespace tessary
