#include "sdk/EventTrackProxy.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/analytics/Analytics.h"
#include "platform/json/JsonRead.h"

namespace tessary {

EventTrackProxy* EventTrackProxy::Instance() {
    static EventTrackProxy instance;
    return &instance;
}

void EventTrackProxy::Init() { EnableLog(false); }

void EventTrackProxy::EnableLog(bool isEnable) {
    Analytics::Instance().SetLogEnabled(isEnable);
    IsEnableTrack = isEnable;
}

void EventTrackProxy::Track(const std::string& eventName, const std::string& json) {
    if (!IsEnableTrack) return;
    if (json.empty()) {
        Analytics::Instance().Track(eventName);
        return;
    }
    nlohmann::json properties;
    std::string error;
    if (!ReadJson(json, "EventTrackProxy.Track('" + eventName + "')", properties, error))
        throw std::runtime_error(error);
    if (!properties.is_object()) {
        throw std::runtime_error("EventTrackProxy.Track('" + eventName +
                                 "'): the properties must be a JSON object");
    }
    Analytics::Instance().Track(eventName, std::move(properties));
}

void EventTrackProxy::ResetForTests() {
    *Instance() = EventTrackProxy();
    tdKey.clear();
    tdServerUrl.clear();
}

void EventTrackProxy::Reflect(ClassBuilder<EventTrackProxy>& c) {
    c.Doc("Event tracking facade over the analytics SDK; forwarding is off until EnableLog(true).");
    c.StaticProperty("Instance", &EventTrackProxy::Instance);
    c.StaticField("tdKey", &EventTrackProxy::tdKey);
    c.StaticField("tdServerUrl", &EventTrackProxy::tdServerUrl);
    c.Field("IsEnableTrack", &EventTrackProxy::IsEnableTrack);
    c.Method("Init", &EventTrackProxy::Init);
    c.Method("EnableLog", &EventTrackProxy::EnableLog).Args({"isEnable"});
    c.Method("Track", &EventTrackProxy::Track).Args({"eventName", "json"});
}

}  // namespace tessary
