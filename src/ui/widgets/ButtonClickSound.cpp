/*
 * Listens to the button and the toggle on its own node and turns their events into a script call.
 * Awake adds the listeners and OnDestroy takes them off again, using the handles and listener ids
 * kept in between.
 */
#include "ui/widgets/ButtonClickSound.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "script/ScriptHost.h"

namespace tessary {

void ButtonClickSound::Awake() {
    if (Button* button = sceneObject()->GetComponent<Button>()) {
        _button = Handle<Button>(button);
        // The listener captures this, so it must not outlive the component.
        clickListener_ = button->onClick.AddListener([this] { PlaySound(); });
    }
    if (Toggle* toggle = sceneObject()->GetComponent<Toggle>()) {
        toggle_ = Handle<Toggle>(toggle);
        toggleListener_ = toggle->onValueChanged.AddListener([this](bool on) {
            // Read when the event arrives, so changing cancelClikc later takes effect without a
            // new listener.
            if (on || cancelClikc) PlaySound();
        });
    }
}

void ButtonClickSound::OnDestroy() {
    // A button that was never found or is already destroyed yields null here, and there is nothing
    // to remove.
    if (Button* button = _button.TryGet()) button->onClick.RemoveListener(clickListener_);
    if (Toggle* toggle = toggle_.TryGet()) toggle->onValueChanged.RemoveListener(toggleListener_);
}

void ButtonClickSound::PlaySound() const {
    // The default id of 0 is silent.
    if (_soundEventId < 1) return;
    if (LuaEnv* env = ScriptHost::Get()) env->DoString(Format("SoundManager:PlaySound({0})", _soundEventId), "chunk");
}

void ButtonClickSound::Reflect(ClassBuilder<ButtonClickSound>& c) {
    c.Doc("Runs \"SoundManager:PlaySound(_soundEventId)\" when its button is clicked or its toggle turns on.");
    c.Field("_soundEventId", &ButtonClickSound::_soundEventId).Doc("the sound id (>= 1 plays)");
    c.Field("cancelClikc", &ButtonClickSound::cancelClikc).Doc("play on every toggle change, off included");
    c.Field("_button", &ButtonClickSound::_button, kUsageScript).Doc("the button on its node");
}

}  // namespace tessary
