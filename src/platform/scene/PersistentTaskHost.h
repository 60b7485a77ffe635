#pragma once
// PersistentTaskHost: the behaviour on which code that has no behaviour of its own runs resumable
// tasks (asset loads, the update flow's states). The boot scene installs its persistent host; without
// one (tools, tests) the first use creates a host object in the current world that survives scene
// loads, so such tasks never stop with a scene change.
//
//   if (Behaviour* host = PersistentTaskHost::Get()) host->StartCoroutine(LoadTask(...));
//
// Main thread only.
#include "platform/scene/Behaviour.h"

namespace tessary {

class PersistentTaskHost {
public:
    // The host to use from now on; null returns to the created-on-demand host.
    static void Install(Behaviour* host);
    // The installed host while it lives, else the on-demand host of the current world (created the
    // first time); null without either.
    static Behaviour* Get();
};

}  // namespace tessary
