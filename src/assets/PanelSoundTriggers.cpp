/*
 * Turns component lifecycle callbacks into one-line script calls. Each callback checks its own id
 * and gives a pattern to a shared helper, which fills in the number and runs the text. An id of
 * zero or below makes the callback do nothing.
 */
#include "assets/PanelSoundTriggers.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "script/ScriptHost.h"

namespace tessary {

namespace {

// Runs `pattern` with the id in the script environment, when there is one.
void RunSoundChunk(const char* pattern, std::int32_t id) {
    // Format puts the id in place of {0}: soundEventId 12 runs SoundManager:PlaySound(12). The
    // environment is looked up at each call, so triggers may fire before it exists or after it is
    // gone.
    if (LuaEnv* env = ScriptHost::Get()) env->DoString(Format(pattern, id), "chunk");
}

}  // namespace

void HandlePanelSound::Awake() {
    // openWindows starts at 30065, so a component whose field was not changed still requests
    // music.
    if (openWindows > 0) RunSoundChunk("SoundManager:PlayBGM({0})", openWindows);
}

void OpenPanelSound::Awake() {
    if (soundEventId > 0) RunSoundChunk("SoundManager:PlaySound({0})", soundEventId);
}

void OpenPanelSound::OnDestroy() {
    if (soundCloseId > 0) RunSoundChunk("SoundManager:PlaySound({0})", soundCloseId);
}

void OnEnableSound::OnEnable() {
    if (soundEventId > 0) RunSoundChunk("SoundManager:PlaySound({0})", soundEventId);
}

// ---- reflection
void HandlePanelSound::Reflect(ClassBuilder<HandlePanelSound>& c) {
    c.Doc("Runs \"SoundManager:PlayBGM(openWindows)\" when created (openWindows > 0).");
    c.Field("openWindows", &HandlePanelSound::openWindows).Doc("the music id");
}

void OpenPanelSound::Reflect(ClassBuilder<OpenPanelSound>& c) {
    c.Doc(
        "Runs \"SoundManager:PlaySound(id)\" with soundEventId when created and soundCloseId when "
        "destroyed.");
    c.Field("soundEventId", &OpenPanelSound::soundEventId).Doc("played when created (> 0)");
    c.Field("soundCloseId", &OpenPanelSound::soundCloseId).Doc("played when destroyed (> 0)");
}

void OnEnableSound::Reflect(ClassBuilder<OnEnableSound>& c) {
    c.Doc("Runs \"SoundManager:PlaySound(soundEventId)\" every time it is enabled (soundEventId > 0).");
    c.Field("soundEventId", &OnEnableSound::soundEventId);
}

}  // namespace tessary
