#pragma once
// TimeLineExt: the timeline dialog track. A timeline clip of type "PlayerDialogClip" (on a
// PlayDialogAsset track) shows one dialogue line: its text argument is `dialogStr`, and the exposed
// reference `dialog` - the UI Text to write - resolves through the playing timeline as the path of
// the clip's track name below the director's object. When the clip starts playing, the Text gets
// the line and the Text's parent object is shown; when it pauses or ends, that parent is hidden.
#include <string>

#include "platform/anim/PlayableDirector.h"

namespace tessary {
namespace TimeLineExt {

inline constexpr const char* PlayerDialogClipType = "PlayerDialogClip";


class PlayerDialogBehaviour : public TimelineClipBehaviour {
public:
    void OnBehaviourPlay(PlayableDirector& director, const TimelineClip& clip) override;
    void OnBehaviourPause(PlayableDirector& director, const TimelineClip& clip) override;
};

// Registers the clip type with the timeline player (once).
void RegisterPlayDialogAsset();

}  // namespace TimeLineExt
}  // namespace tessary
