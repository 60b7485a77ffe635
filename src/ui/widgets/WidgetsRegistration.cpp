/*
 * Registers the small UI widget components, after the UI classes, behind a one-time flag. A later
 * call returns at once.
 */
#include "ui/widgets/WidgetsRegistration.h"

#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"
#include "ui/widgets/ButtonClickSound.h"
#include "ui/widgets/DragIcon.h"
#include "ui/widgets/DragUI.h"
#include "ui/widgets/PressWidgets.h"
#include "ui/widgets/StarWidgets.h"
#include "ui/widgets/ToggleEx.h"
#include "ui/widgets/ToggleItem.h"
#include "ui/widgets/UITipsExtension.h"

namespace tessary {

void RegisterWidgetsTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the registrations run, so a nested call made while they run would return too
    // instead of registering twice. The flag is a plain bool with no lock, so two first calls must
    // not overlap.
    registered = true;
    RegisterUIClasses();
    RegisterComponent<ToggleItem>();
    RegisterComponent<ToggleEx>();
    RegisterComponent<UIElementSelect>();
    RegisterComponent<StarExtension>();
    RegisterComponent<UIStarExtension>();
    RegisterComponent<DragUI>();
    RegisterComponent<DragIcon>();
    RegisterComponent<LongClickButton>();
    RegisterComponent<UIPointDownUpHandler>();
    RegisterComponent<ButtonDisableDrag>();
    RegisterComponent<UITipsExtension>();
    RegisterComponent<ButtonClickSound>();
}

}  // namespace tessary
