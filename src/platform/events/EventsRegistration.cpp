/*
 * Describes the event classes to the reflection registry, so that scripts can reach their
 * properties and methods by name. Each class with script-visible members has its own reflecting
 * function, which fills a ClassBuilder with getters, setters and usage flags. The public entry
 * point hands these functions to the registry on its first call, after the render classes, and
 * returns at once on later calls.
 */
#include "platform/events/EventsRegistration.h"

#include <cstdint>

#include "platform/events/BaseInputModule.h"
#include "platform/events/BaseRaycaster.h"
#include "platform/events/EventSystem.h"
#include "platform/events/PointerInputModule.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/render/RenderRegistration.h"

namespace tessary {
namespace {

// Script-visible properties that Instantiate copies and scene files do not hold.
constexpr std::uint32_t kCloned = kUsageScript | kUsageClone;

// Settings carry kCloned, so an instantiated copy keeps them. Run-time state such as the
// selection, alreadySelecting and the current module is bound without a setter: scripts can read
// it, and change the selection through SetSelectedGameObject.
void ReflectEventSystem(ClassBuilder<EventSystem>& c) {
    c.Doc("The hub of UI input: the selection, the raycasters and the current input module.");
    c.StaticProperty("current", &EventSystem::current, &EventSystem::SetCurrent);
    c.Property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold)
        .Usage(kCloned);
    c.Property("sendNavigationEvents", &EventSystem::sendNavigationEvents,
               &EventSystem::SetSendNavigationEvents)
        .Usage(kCloned);
    c.Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject);
    c.Property("firstSelectedGameObject", &EventSystem::firstSelectedGameObject,
               &EventSystem::SetFirstSelectedGameObject)
        .Usage(kCloned);
    c.Property("alreadySelecting", &EventSystem::alreadySelecting);
    c.Property("currentInputModule", &EventSystem::currentInputModule);
    c.Property("isFocused", &EventSystem::isFocused, &EventSystem::SetFocused).Usage(kCloned);
    // The lambda leaves out the optional event data, so a selection made by a script is sent with
    // a fresh BaseEventData. The unary plus turns the lambda into a plain function pointer.
    c.Method(
         "SetSelectedGameObject",
         +[](EventSystem& es, SceneObject* selected) { es.SetSelectedGameObject(selected); })
        .Args({"selected"});
    // The address of an overloaded method is ambiguous, so each cast names the overload to bind.
    c.Method("IsPointerOverGameObject",
             static_cast<bool (EventSystem::*)() const>(&EventSystem::IsPointerOverGameObject));
    c.Method("IsPointerOverGameObject",
             static_cast<bool (EventSystem::*)(int) const>(&EventSystem::IsPointerOverGameObject))
        .Args({"pointerId"});
    c.Method("UpdateModules", &EventSystem::UpdateModules);
}

void ReflectBaseInputModule(ClassBuilder<BaseInputModule>& c) {
    c.Doc("The base of input modules: turns input into UI events once per frame.");
    c.Property("eventSystem", &BaseInputModule::eventSystem);
    c.Method("IsModuleSupported", &BaseInputModule::IsModuleSupported);
    c.Method("ShouldActivateModule", &BaseInputModule::ShouldActivateModule);
    c.Method("IsPointerOverGameObject", &BaseInputModule::IsPointerOverGameObject).Args({"pointerId"});
}

void ReflectStandaloneInputModule(ClassBuilder<StandaloneInputModule>& c) {
    c.Doc("Mouse, touch and keyboard navigation input.");
    c.Field("repeatDelay", &StandaloneInputModule::repeatDelay);
    c.Field("inputActionsPerSecond", &StandaloneInputModule::inputActionsPerSecond);
    c.Property("mousePresent", &StandaloneInputModule::mousePresent, &StandaloneInputModule::SetMousePresent);
}

}  // namespace

void RegisterEventsClasses() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call that comes back here during registration returns
    // instead of registering twice.
    registered = true;
    RegisterRenderClasses();
    RegisterComponentWith<EventSystem>(&ReflectEventSystem);
    RegisterComponentWith<BaseInputModule>(&ReflectBaseInputModule);
    RegisterComponentWith<PointerInputModule>([](ClassBuilder<PointerInputModule>&) {});
    RegisterComponentWith<StandaloneInputModule>(&ReflectStandaloneInputModule);
    RegisterComponent<BaseRaycaster>();
}

}  // namespace tessary
