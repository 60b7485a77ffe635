#pragma once
// ToggleItem: one tab of a ToggleEx bar - a selected mark, a lock mark, a red-dot mark, an optional
// content panel and the tab's button.
//
// Every mark setter touches its node only when the value differs from the cached state and then
// stores it, so a node changed directly in the meantime is left alone. The cache is read from the
// nodes' current activeness when the tab is created (or, for a tab created before its nodes were
// assigned, on the first setter call).
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/ui/Button.h"

namespace tessary {

class ToggleItem : public Behaviour {
    TESSARY_COMPONENT(ToggleItem, Behaviour)

public:
    static void Reflect(ClassBuilder<ToggleItem>& c);

    void SetSelected(bool selected);
    void SetHeadSelected(bool selected);
    void SetHeadLockedStatus(bool locked);
    bool HeadRedStatus();
    void SetHeadRedStatus(bool red);
    // Nothing without a content panel.
    void SetContentActive(bool active);
    // Adds a listener to the tab button's click event; RemoveListener removes every listener.
    void SetButtonClick(LuaFunction action);
    void RemoveListener();

    Handle<SceneObject> m_headSelected;
    Handle<SceneObject> m_headLocked;
    Handle<SceneObject> m_headRed;
    Handle<SceneObject> m_contentPanel;
    Handle<Button> m_button;

    bool cacheHeadSelected = false;
    bool cacheHeadLockStatus = false;
    bool cacheHeadRedStatus = false;
    bool cacheContentActive = false;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ReadCache();
    void EnsureCache();
    bool cacheRead_ = false;
    std::vector<LuaFunction> clickActions_;
};

}  // namespace tessary
