#pragma once
// The sound triggers content authors put on screens. Each asks the scripts' sound manager to play
// by running one chunk in the script environment (chunk name "chunk"), the id as decimal text:
//
//   HandlePanelSound  created, openWindows > 0     "SoundManager:PlayBGM(<openWindows>)"
//   OpenPanelSound    created, soundEventId > 0    "SoundManager:PlaySound(<soundEventId>)"
//                     destroyed, soundCloseId > 0  "SoundManager:PlaySound(<soundCloseId>)"
//   OnEnableSound     each enabling, soundEventId > 0  "SoundManager:PlaySound(<soundEventId>)"
//
// Without a script environment nothing is run. A chunk that fails is logged by the environment.
#include <cstdint>

#include "platform/scene/Behaviour.h"

namespace tessary {
template <class T>
class ClassBuilder;
}

namespace tessary {

class HandlePanelSound : public Behaviour {
    TESSARY_COMPONENT(HandlePanelSound, Behaviour)

public:
    std::int32_t openWindows = 30065;

    static void Reflect(ClassBuilder<HandlePanelSound>& c);

protected:
    void Awake() override;
};

class OpenPanelSound : public Behaviour {
    TESSARY_COMPONENT(OpenPanelSound, Behaviour)

public:
    std::int32_t soundEventId = 0;
    std::int32_t soundCloseId = 0;

    static void Reflect(ClassBuilder<OpenPanelSound>& c);

protected:
    void Awake() override;
    void OnDestroy() override;
};

class OnEnableSound : public Behaviour {
    TESSARY_COMPONENT(OnEnableSound, Behaviour)

public:
    std::int32_t soundEventId = 0;

    static void Reflect(ClassBuilder<OnEnableSound>& c);

protected:
    void OnEnable() override;
};

}  // namespace tessary
