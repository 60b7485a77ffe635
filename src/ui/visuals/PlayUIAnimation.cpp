/*
 * Stores a script function under a fresh id and plants a clip event carrying that id, so the
 * function runs when playback reaches the event's time. The handler set up by
 * RegisterEventReceiver takes the event back to the component, whose lookup detaches the entry and
 * runs it. The list of waiting entries and the events on the clips are kept in step by that id.
 */
#include "ui/visuals/PlayUIAnimation.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {

void PlayUIAnimation::RegisterEventReceiver() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterAnimationEventHandler(PlayUIAnimation::StaticType(), "FireLuaEvent",
                                  +[](Component& c, const AnimationEvent& e) {
                                      static_cast<PlayUIAnimation&>(c).OnClipEvent(e);
                                  });
}

void PlayUIAnimation::Awake() { animator = Handle<Animator>(sceneObject()->GetComponent<Animator>()); }

void PlayUIAnimation::AddEvent(const std::string& name, LuaFunction action, float time) {
    // Looks the animator up again when Awake has not run yet or found none.
    if (!animator) animator = Handle<Animator>(sceneObject()->GetComponent<Animator>());
    Animator* a = animator.TryGet();
    // Without an animator or a clip of that name the call ends here: no id is used up and the
    // action is not kept.
    if (!a || !a->FindClip(name)) return;
    const int id = unid++;
    AnimationEvent e;
    e.time = time;
    e.functionName = "FireLuaEvent";
    e.intParameter = id;
    a->AddClipEvent(name, e);
    clipElements.push_back({id, name, e, std::move(action)});
}

void PlayUIAnimation::FireLuaEvent(int id) {
    Log::InfoF("FireLuaEvent: {0}", id);
    for (std::size_t i = clipElements.size(); i-- > 0;) {
        if (clipElements[i].id != id) continue;
        // The entry leaves the list before its action runs, because the action may call AddEvent
        // and grow the vector, which would invalidate a reference into it.
        ClipElement element = std::move(clipElements[i]);
        clipElements.erase(clipElements.begin() + static_cast<std::ptrdiff_t>(i));
        if (Animator* a = animator.TryGet()) {
            std::vector<AnimationEvent> events = a->GetClipEvents(element.clip);
            std::erase_if(events, [&](const AnimationEvent& ev) {
                // Name and id must both match, so other events of the clip stay, even those at the
                // same time.
                return ev.functionName == element.animationEvent.functionName &&
                       ev.intParameter == element.animationEvent.intParameter;
            });
            a->SetClipEvents(element.clip, std::move(events));
        }
        element.action.Call();
        element.action.Release();
        return;
    }
}

void PlayUIAnimation::OnDestroy() {
    for (ClipElement& e : clipElements) e.action.Release();
    clipElements.clear();
}

void PlayUIAnimation::Reflect(ClassBuilder<PlayUIAnimation>& c) {
    c.Doc("One-shot actions attached to a time of a named clip of its node's animator.");
    c.Method("AddEvent", &PlayUIAnimation::AddEvent).Args({"name", "action", "time"});
    c.Method("FireLuaEvent", &PlayUIAnimation::FireLuaEvent).Args({"id"});
    c.StaticProperty("unid", +[] { return PlayUIAnimation::unid; }).Doc("the next id");
    c.Property("clipCount", +[](const PlayUIAnimation& p) { return static_cast<int>(p.clipElements.size()); })
        .Doc("actions still waiting for their event");
}

}  // namespace tessary
