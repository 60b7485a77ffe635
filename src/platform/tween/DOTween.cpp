/*
 * Selects the tween manager in use: the installed one, or a process-wide fallback created on first
 * use. Scopes restore the previous pointer, so nested ones must end in reverse order.
 */
#include "platform/tween/DOTween.h"

namespace tessary {
namespace {

TweenManager* g_installed = nullptr;

TweenManager& ProcessManager() {
    static TweenManager manager;
    return manager;
}

}  // namespace

TweenManager& DOTween::Manager() { return g_installed != nullptr ? *g_installed : ProcessManager(); }

void DOTween::SetManager(TweenManager* manager) { g_installed = manager; }

ScopedTweenManager::ScopedTweenManager(TweenManager& manager) : previous_(g_installed) {
    g_installed = &manager;
}

ScopedTweenManager::~ScopedTweenManager() { g_installed = previous_; }

}  // namespace tessary
