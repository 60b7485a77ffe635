/*
 * Turns the stored handler's JSON text into event properties, with an empty object standing in
 * when the text does not read as one.
 */
#include "sdk/DynamicData.h"

#include "script/JsonHelper.h"
#include "sdk/EventTrackProxy.h"

namespace tessary {

nlohmann::json DynamicData::GetDynamicSuperProperties() {
    nlohmann::json properties;
    const std::string text = EventTrackProxy::Instance()->DoDynamicPropertyHandler();
    if (!JsonHelper::TryTo(text, properties) || !properties.is_object()) return nlohmann::json::object();
    return properties;
}

}  // namespace tessary
