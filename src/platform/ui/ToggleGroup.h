#pragma once
// ToggleGroup: at most one of its toggles is on (exactly one unless allowSwitchOff).
//
// Toggles register while they are enabled and active. When the group is enabled or starts it makes
// its state valid: with switching off forbidden and none on, the first toggle is turned on; with more
// than one on, all but the first are turned off.
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Toggle;

class ToggleGroup : public UIBehaviour {
    TESSARY_COMPONENT(ToggleGroup, UIBehaviour)

public:
    ToggleGroup() = default;

    static void Reflect(ClassBuilder<ToggleGroup>& c);

    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool value) { allowSwitchOff_ = value; }

    // Turns every other toggle of the group off (with or without their callbacks). A toggle that is
    // not part of the group logs "Toggle <name> is not part of ToggleGroup <name>" and nothing changes.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    bool AnyTogglesOn() const;
    // The toggles that are on, in registration order.
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    // Turns all toggles off, even when switching off is not allowed.
    void SetAllTogglesOff(bool sendCallback = true);
    void EnsureValidState();
    std::vector<Toggle*> toggles() const;

protected:
    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    bool Contains(const Toggle& toggle) const;

    bool allowSwitchOff_ = false;
    std::vector<Handle<Toggle>> toggles_;
};

}  // namespace tessary
