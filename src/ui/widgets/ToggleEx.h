#pragma once
// ToggleEx: a tab bar of ToggleItem tabs. Exactly one index is selected; every tab shows its
// selected mark and content panel exactly when it is that index (an index outside the tabs leaves
// every tab unselected). Enabling the bar always selects tab 0.
//
// The one-tab operations check 0 <= index < ItemsCount and otherwise log
// "index: {0}，out of index. the max size is {1}" and do nothing.
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "ui/widgets/ToggleItem.h"

namespace tessary {

class ToggleEx : public Behaviour {
    TESSARY_COMPONENT(ToggleEx, Behaviour)

public:
    static void Reflect(ClassBuilder<ToggleEx>& c);

    void SetToggleStatus(int index) { SetToggleSelected(index); }
    void SetToggleSelected(int index);
    void SetToggleRedActive(int index, bool active);
    bool GetToggleRedActive(int index);
    void SetToggleLockStatus(int index, bool active);
    void SetActiveStatus(int index, bool active);
    void SetAllActive(bool active);
    void SetToggleClickListener(int index, LuaFunction action);
    void RemoveToggleListener(int index);

    int ItemsCount() const { return static_cast<int>(m_items.size()); }
    int CurrentToggleIndex() const { return cacheItemIndex; }

    std::vector<Handle<ToggleItem>> m_items;
    int cacheItemIndex = -1;

protected:
    void OnEnable() override { SetToggleSelected(0); }

private:
    // The tab at index, or null after logging the range error (also for a destroyed tab).
    ToggleItem* Checked(int index) const;
};

}  // namespace tessary
