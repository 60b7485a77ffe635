/*
 * Keeps a row of tabs in step with one selected index and forwards single-tab requests to the tab
 * concerned. Selection visits every live tab and lets each one decide whether its nodes need
 * changing, while the single-tab methods go through Checked, which turns a bad index into a logged
 * null. Because of that null, and because handles may refer to destroyed tabs, each use of a tab
 * is guarded.
 */
#include "ui/widgets/ToggleEx.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {

ToggleItem* ToggleEx::Checked(int index) const {
    if (index < 0 || index >= ItemsCount()) {
        Log::ErrorF("index: {0}，out of index. the max size is {1}", index, ItemsCount());
        return nullptr;
    }
    // A destroyed tab gives null without a log entry, as the index itself was valid.
    return m_items[static_cast<std::size_t>(index)].TryGet();
}

void ToggleEx::SetToggleSelected(int index) {
    for (int i = 0; i < ItemsCount(); ++i) {
        // With three tabs and index 1, the tabs receive false, true, false. Telling the unselected
        // tabs as well is what clears the previous selection, so the old index is not needed.
        if (ToggleItem* item = m_items[static_cast<std::size_t>(i)].TryGet()) item->SetSelected(i == index);
    }
    // Stored without a range check, so CurrentToggleIndex can return an index that has no tab.
    cacheItemIndex = index;
}

void ToggleEx::SetToggleRedActive(int index, bool active) {
    if (ToggleItem* item = Checked(index)) item->SetHeadRedStatus(active);
}

bool ToggleEx::GetToggleRedActive(int index) {
    ToggleItem* item = Checked(index);
    // False can mean that the dot is off, that the index is out of range or that the tab is gone.
    return item && item->HeadRedStatus();
}

void ToggleEx::SetToggleLockStatus(int index, bool active) {
    if (ToggleItem* item = Checked(index)) item->SetHeadLockedStatus(active);
}

void ToggleEx::SetActiveStatus(int index, bool active) {
    // Switches the tab's whole node, not its marks; the selected index stays as it is, even if the
    // hidden tab was the selected one.
    if (ToggleItem* item = Checked(index)) item->sceneObject()->SetActive(active);
}

void ToggleEx::SetAllActive(bool active) {
    for (const Handle<ToggleItem>& h : m_items) {
        // Destroyed tabs are skipped, so the list does not have to be compacted when a tab goes
        // away.
        if (ToggleItem* item = h.TryGet()) item->sceneObject()->SetActive(active);
    }
}

void ToggleEx::SetToggleClickListener(int index, LuaFunction action) {
    // Adds to the tab's earlier listeners; call RemoveToggleListener first to replace them.
    if (ToggleItem* item = Checked(index)) item->SetButtonClick(std::move(action));
}

void ToggleEx::RemoveToggleListener(int index) {
    if (ToggleItem* item = Checked(index)) item->RemoveListener();
}

void ToggleEx::Reflect(ClassBuilder<ToggleEx>& c) {
    c.Doc("A tab bar: one selected ToggleItem at a time; enabling it selects tab 0.");
    c.Field("m_items", &ToggleEx::m_items).Doc("the tabs, in order");
    c.Field("cacheItemIndex", &ToggleEx::cacheItemIndex, kUsageScript).Doc("the selected tab (-1 none yet)");
    // An alias: it passes its index straight to SetToggleSelected.
    c.Method("SetToggleStatus", &ToggleEx::SetToggleStatus).Args({"index"});
    c.Method("SetToggleSelected", &ToggleEx::SetToggleSelected).Args({"index"});
    c.Method("SetToggleRedActive", &ToggleEx::SetToggleRedActive).Args({"index", "active"});
    c.Method("GetToggleRedActive", &ToggleEx::GetToggleRedActive).Args({"index"});
    c.Method("SetToggleLockStatus", &ToggleEx::SetToggleLockStatus).Args({"index", "active"});
    c.Method("SetActiveStatus", &ToggleEx::SetActiveStatus).Args({"index", "active"});
    c.Method("SetAllActive", &ToggleEx::SetAllActive).Args({"active"});
    c.Method("SetToggleClickListener", &ToggleEx::SetToggleClickListener).Args({"index", "action"});
    c.Method("RemoveToggleListener", &ToggleEx::RemoveToggleListener).Args({"index"});
    c.Property("ItemsCount", &ToggleEx::ItemsCount);
    c.Property("CurrentToggleIndex", &ToggleEx::CurrentToggleIndex);
}

}  // namespace tessary
