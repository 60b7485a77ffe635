/*
 * Applies a tab's state to its mark and panel nodes and ties script functions to its button. Each
 * setter makes sure the cache has been read, then compares the wanted value with the cached one
 * and changes the node only on a difference. Click functions are kept in a list beside the
 * button's listeners, so that removing the listeners can also release the functions.
 */
#include "ui/widgets/ToggleItem.h"

#include "platform/reflect/ClassBuilder.h"
#include "ui/widgets/NodeActive.h"

namespace tessary {
namespace {

// The cache is updated even when the node is unset or destroyed, because SetNodeActive then just
// does nothing. A red dot switched on without a node is therefore still reported as on.
void SetCached(const Handle<SceneObject>& node, bool& cache, bool value) {
    if (cache == value) return;
    SetNodeActive(node, value);
    cache = value;
}

}  // namespace

void ToggleItem::Awake() {
    // With no node assigned yet, reading now would record false for all four and mark the cache as
    // read; skipping leaves the read to the first setter, when the nodes may be there.
    if (m_headSelected || m_headLocked || m_headRed || m_contentPanel) ReadCache();
}

void ToggleItem::ReadCache() {
    cacheRead_ = true;
    // Reads each node's own flag, so a tab under an inactive parent still records the state its
    // nodes were given.
    cacheHeadSelected = NodeActiveSelf(m_headSelected);
    cacheHeadLockStatus = NodeActiveSelf(m_headLocked);
    cacheHeadRedStatus = NodeActiveSelf(m_headRed);
    cacheContentActive = NodeActiveSelf(m_contentPanel);
}

void ToggleItem::EnsureCache() {
    if (!cacheRead_) ReadCache();
}

void ToggleItem::SetSelected(bool selected) {
    // Mark and panel have separate caches, so one can change while the other already matches.
    SetHeadSelected(selected);
    SetContentActive(selected);
}

void ToggleItem::SetHeadSelected(bool selected) {
    EnsureCache();
    SetCached(m_headSelected, cacheHeadSelected, selected);
}

void ToggleItem::SetHeadLockedStatus(bool locked) {
    EnsureCache();
    SetCached(m_headLocked, cacheHeadLockStatus, locked);
}

bool ToggleItem::HeadRedStatus() {
    EnsureCache();
    return cacheHeadRedStatus;
}

void ToggleItem::SetHeadRedStatus(bool red) {
    EnsureCache();
    SetCached(m_headRed, cacheHeadRedStatus, red);
}

void ToggleItem::SetContentActive(bool active) {
    EnsureCache();
    // Returns before the cache is touched, so the cached value does not claim a state that no
    // panel ever received.
    if (!m_contentPanel) return;
    SetCached(m_contentPanel, cacheContentActive, active);
}

void ToggleItem::SetButtonClick(LuaFunction action) {
    Button* button = m_button.TryGet();
    if (!button || !action) return;
    // The list holds the function for a later Release; the listener below captures its own copy.
    // Adding the same action twice makes one click call it twice.
    clickActions_.push_back(action);
    button->onClick.AddListener([action] { action.Call(); });
}

void ToggleItem::RemoveListener() {
    // Listeners go first, so the button no longer refers to the functions when they are released.
    // The release runs even if the button is already gone.
    if (Button* button = m_button.TryGet()) button->onClick.RemoveAllListeners();
    for (LuaFunction& fn : clickActions_) fn.Release();
    clickActions_.clear();
}

void ToggleItem::OnDestroy() {
    // The button may outlive the tab: its listeners would call released functions.
    RemoveListener();
}

void ToggleItem::Reflect(ClassBuilder<ToggleItem>& c) {
    c.Doc("One tab of a ToggleEx bar: selected, lock and red-dot marks, a content panel and a button.");
    c.Field("m_headSelected", &ToggleItem::m_headSelected).Doc("shown while the tab is selected");
    c.Field("m_headLocked", &ToggleItem::m_headLocked).Doc("the lock mark");
    c.Field("m_headRed", &ToggleItem::m_headRed).Doc("the red-dot mark");
    c.Field("m_contentPanel", &ToggleItem::m_contentPanel).Doc("optional panel shown while selected");
    c.Field("m_button", &ToggleItem::m_button).Doc("the tab's button");
    c.Field("cacheHeadSelected", &ToggleItem::cacheHeadSelected, kUsageScript);
    c.Field("cacheHeadLockStatus", &ToggleItem::cacheHeadLockStatus, kUsageScript);
    c.Field("cacheHeadRedStatus", &ToggleItem::cacheHeadRedStatus, kUsageScript);
    c.Field("cacheContentActive", &ToggleItem::cacheContentActive, kUsageScript);
    c.Method("SetSelected", &ToggleItem::SetSelected).Args({"selected"});
    c.Method("SetHeadSelected", &ToggleItem::SetHeadSelected).Args({"selected"});
    c.Method("SetHeadLockedStatus", &ToggleItem::SetHeadLockedStatus).Args({"locked"});
    c.Property("HeadRedStatus", &ToggleItem::HeadRedStatus, &ToggleItem::SetHeadRedStatus);
    c.Method("SetContentActive", &ToggleItem::SetContentActive).Args({"active"});
    c.Method("SetButtonClick", &ToggleItem::SetButtonClick).Args({"action"});
    c.Method("RemoveListener", &ToggleItem::RemoveListener);
}

}  // namespace tessary
