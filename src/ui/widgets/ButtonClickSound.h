#pragma once
// ButtonClickSound: plays a sound through the scripts when its node's button is clicked or its
// toggle turns on (any toggle change when cancelClikc is set): with _soundEventId >= 1 it runs the
// chunk "SoundManager:PlaySound(<id>)" in the script environment under the chunk name "chunk".
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Toggle.h"

namespace tessary {

class ButtonClickSound : public Behaviour {
    TESSARY_COMPONENT(ButtonClickSound, Behaviour)

public:
    static void Reflect(ClassBuilder<ButtonClickSound>& c);

    void PlaySound() const;

    int _soundEventId = 0;
    Handle<Button> _button;
    bool cancelClikc = false;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Handle<Toggle> toggle_;
    ListenerId clickListener_{};
    ListenerId toggleListener_{};
};

}  // namespace tessary
