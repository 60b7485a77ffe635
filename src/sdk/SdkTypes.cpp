/*
 * Registers the SDK classes with reflection, two of them as scene components, and adds
 * SDKListener's platform messages.
 */
#include "sdk/SdkTypes.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/HelpGetIPInfo.h"
#include "sdk/SDKListener.h"
#include "sdk/SDKProxy.h"
#include "sdk/UserProperty.h"

namespace tessary {

void RegisterSdkTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the registrations, so a nested call made during them also returns at once.
    registered = true;
    ClassRegistry& classes = ClassRegistry::Instance();
    classes.Register<SDKProxy>("SDKProxy");
    classes.Register<EventTrackProxy>("EventTrackProxy");
    classes.Register<UserProperty>("UserProperty");
    RegisterComponent<SDKListener>();
    RegisterComponent<HelpGetIPInfo>();
    SDKListener::RegisterMessages(SDKListener::StaticType());
}

}  // namespace tessary
