/*
 * Keeps a list of registered toggles and enforces how many may be on. It works together with
 * Toggle::Set: a toggle turning on notifies the group, which calls Set(false) on the others, and
 * each of those asks the group again whether it may go off. The exchange ends because Set returns
 * at once when the value is unchanged. Registration order decides which toggle wins when the state
 * is repaired.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/ReflectionUsage.h"
#include "platform/ui/Toggle.h"

namespace tessary {

bool ToggleGroup::Contains(const Toggle& toggle) const {
    return std::any_of(toggles_.begin(), toggles_.end(),
                       [&](const Handle<Toggle>& h) { return h.TryGet() == &toggle; });
}

// Returns a snapshot without expired handles, so toggles that join or leave during callbacks don't
// disturb a loop over it.
std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& h : toggles_) {
        if (Toggle* t = h.TryGet()) out.push_back(t);
    }
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    if (!Contains(toggle)) {
        Log::Error(Format("Toggle {0} is not part of ToggleGroup {1}", toggle.name(), name()));
        return;
    }
    // The given toggle must already be on. Otherwise, with switching off forbidden, the last one
    // that is on finds no other on and turns itself back on.
    for (Toggle* t : toggles()) {
        if (t == &toggle) continue;
        if (sendCallback) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    if (!Contains(toggle)) toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Null handles are swept out in the same pass.
    std::erase_if(toggles_, [&](const Handle<Toggle>& h) { return h.TryGet() == &toggle || h.IsNull(); });
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles()) {
        if (t->isOn()) out.push_back(t);
    }
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (const auto& h : toggles_) {
        if (Toggle* t = h.TryGet(); t && t->isOn()) return t;
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff_;
    // Raised for the loop, or Toggle::Set would turn the last toggle back on. Callbacks that run
    // meanwhile see switching off as allowed.
    allowSwitchOff_ = true;
    for (Toggle* t : toggles()) {
        if (sendCallback) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
    allowSwitchOff_ = old;
}

void ToggleGroup::EnsureValidState() {
    const auto all = toggles();
    // A group without toggles is left as it is, since there is nothing to turn on.
    if (!allowSwitchOff_ && !AnyTogglesOn() && !all.empty()) {
        all.front()->SetIsOn(true);
        NotifyToggleOn(*all.front());
    }
    const auto on = ActiveToggles();
    if (on.size() > 1) {
        Toggle* first = GetFirstActiveToggle();
        for (Toggle* t : on) {
            // These may go off even when switching off is forbidden, because the first stays on.
            // With A, C and D on, registered in that order, C and D are turned off.
            if (t != first) t->SetIsOn(false);
        }
    }
}

// ---- reflection
void ToggleGroup::Reflect(ClassBuilder<ToggleGroup>& c) {
    using ui_detail::kSetting;
    c.Doc("At most one of its toggles is on.");
    c.Property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff)
        .Usage(kSetting);
    // The lambdas take a pointer and ignore null, as the methods need a reference. Two overloads
    // are listed because a default argument is not part of a function's type.
    c.Method(
         "NotifyToggleOn",
         +[](ToggleGroup& g, Toggle* t) {
             if (t) g.NotifyToggleOn(*t);
         })
        .Args({"toggle"});
    c.Method(
         "NotifyToggleOn",
         +[](ToggleGroup& g, Toggle* t, bool sendCallback) {
             if (t) g.NotifyToggleOn(*t, sendCallback);
         })
        .Args({"toggle", "sendCallback"});
    c.Method(
         "RegisterToggle",
         +[](ToggleGroup& g, Toggle* t) {
             if (t) g.RegisterToggle(*t);
         })
        .Args({"toggle"});
    c.Method(
         "UnregisterToggle",
         +[](ToggleGroup& g, Toggle* t) {
             if (t) g.UnregisterToggle(*t);
         })
        .Args({"toggle"});
    c.Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn);
    c.Method("ActiveToggles", &ToggleGroup::ActiveToggles);
    c.Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle);
    c.Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff).Args({"sendCallback"});
    c.Method(
        "SetAllTogglesOff", +[](ToggleGroup& g) { g.SetAllTogglesOff(); });
    c.Method("EnsureValidState", &ToggleGroup::EnsureValidState);
}

}  // namespace tessary
