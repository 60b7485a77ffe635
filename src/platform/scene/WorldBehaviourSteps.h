#pragma once
// The per-behaviour steps of activation and deactivation (World members), inline so that the walks
// over a whole subtree (WorldLifecycle.cpp) pay no call per behaviour. Included only by the World's
// own sources.
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"

namespace tessary {

inline void World::BecameLive(Behaviour& b) {
    if (!b.started_) {
        if (!b.startQueued_) {
            b.startQueued_ = true;
            startQueue_.emplace_back(&b);
        }
        return;
    }
    const std::uint32_t flags = b.Type().flags();
    if (flags & kHasUpdate) AddToList(kUpdateList, b);
    if (flags & kHasLateUpdate) AddToList(kLateUpdateList, b);
    if (flags & kHasFixedUpdate) AddToList(kFixedUpdateList, b);
}

inline void World::LeftLive(Behaviour& b) {
    for (const ListKind kind : {kUpdateList, kLateUpdateList, kFixedUpdateList}) {
        if (b.listIndex_[kind] >= 0) RemoveFromList(kind, b);
    }
}

inline void World::StopWork(Behaviour& b) {
    if (!b.hostsWork_) return;
    tasks_.StopAll(b.owner());
    tasks_.CancelInvoke(b.owner());
}

inline void World::ActivateBehaviour(Behaviour& b) {
    SceneObject& object = *b.sceneObject_;
    if (b.IsBeingDestroyed()) return;
    if (!b.awoken_) {
        b.awoken_ = true;
        detail::CallGuarded([&] { b.Awake(); });
        if (b.IsBeingDestroyed() || !object.activeInHierarchy_) return;
    }
    if (b.enabled_ && !b.live_) {
        b.live_ = true;
        BecameLive(b);
        detail::CallGuarded([&] { b.OnEnable(); });
    }
}

inline void World::DeactivateBehaviour(Behaviour& b, bool stopWork) {
    if (b.live_) {
        b.live_ = false;
        LeftLive(b);
        detail::CallGuarded([&] { b.OnDisable(); });
    }
    if (stopWork) StopWork(b);
}

}  // namespace tessary
