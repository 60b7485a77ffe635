/*
 * Shows a dialogue line for the length of a timeline clip. Playing the clip writes its text into a
 * Text component and activates that component's parent; pausing it deactivates the parent. Both
 * look the Text up afresh through ResolveDialog, so the behaviour keeps no state between calls.
 */
#include "actors/PlayerDialogTrack.h"

#include <memory>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"

namespace tessary::TimeLineExt {
namespace {

// The clip's Text, or null with the error logged.
Text* ResolveDialog(PlayableDirector& director, const TimelineClip& clip) {
    if (clip.type != PlayerDialogClipType) {
        Log::Error("dialog asset is null");
        return nullptr;
    }
    // The track string is a path searched from the director's transform. An empty one skips the
    // search and ends in the same error as a path that finds nothing.
    Transform* target = clip.track.empty() ? nullptr : director.transform()->Find(clip.track);
    Text* text = target ? target->sceneObject()->GetComponent<Text>() : nullptr;
    if (!text) Log::Error("dialog text is null");
    return text;
}

}  // namespace

void PlayerDialogBehaviour::OnBehaviourPlay(PlayableDirector& director, const TimelineClip& clip) {
    Text* text = ResolveDialog(director, clip);
    if (!text) return;
    text->SetText(clip.text);
    // Switches the parent, so anything else below it appears too. The text is set first, so the
    // panel does not open on an old line.
    if (Transform* parent = text->transform()->parent()) parent->sceneObject()->SetActive(true);
}

void PlayerDialogBehaviour::OnBehaviourPause(PlayableDirector& director, const TimelineClip& clip) {
    Text* text = ResolveDialog(director, clip);
    if (!text) return;
    if (Transform* parent = text->transform()->parent()) parent->sceneObject()->SetActive(false);
}

void RegisterPlayDialogAsset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterTimelineClipType(PlayerDialogClipType, [] { return std::make_unique<PlayerDialogBehaviour>(); });
}

}  // namespace tessary::TimeLineExt
