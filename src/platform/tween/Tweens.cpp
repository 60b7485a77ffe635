/*
 * Chooses the manager behind the static calls: the installed one, else a process-wide one.
 */
#include "platform/tween/Tweens.h"

namespace tessary {
namespace {

TweenManager* g_installed = nullptr;

TweenManager& ProcessManager() {
    // Built on first use, not at program start.
    static TweenManager manager;
    return manager;
}

}  // namespace

TweenManager& Tweens::Manager() { return g_installed != nullptr ? *g_installed : ProcessManager(); }

void Tweens::SetManager(TweenManager* manager) { g_installed = manager; }

// Nested scopes must end in reverse order, since each restores the pointer it found.
ScopedTweenManager::ScopedTweenManager(TweenManager& manager) : previous_(g_installed) {
    g_installed = &manager;
}

ScopedTweenManager::~ScopedTweenManager() { g_installed = previous_; }

}  // namespace tessary
