/*
 * Passes calls on to the analytics SDK, nearly all of them only while IsEnableTrack is set, after
 * checking any JSON they carry. Track and FirstTrack read their properties strictly and throw on
 * bad text, whereas the property setters go through ReadMap and drop it quietly. Dynamic
 * properties flow the other way: a DynamicData provider asks DoDynamicPropertyHandler, which runs
 * the stored handler, possibly a wrapper round a script function. Calls made while the flag is off
 * are dropped and not queued, so EnableLog(true) has to come first.
 */
#include "sdk/EventTrackProxy.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/analytics/Analytics.h"
#include "platform/json/JsonRead.h"
#include "script/JsonHelper.h"
#include "sdk/DynamicData.h"

namespace tessary {
namespace {

// Track's and FirstTrack's properties: null for an empty text, else the JSON object; anything else
// raises the parser's complaint.
nlohmann::json EventProperties(const char* operation, const std::string& eventName, const std::string& json) {
    // Null marks an event without properties, and returning here keeps an empty text from being
    // reported as a parse error.
    if (json.empty()) return nullptr;
    nlohmann::json properties;
    std::string error;
    // For Track with event login and text [1], where reads EventTrackProxy.Track('login'). The
    // array parses but is no object, so the second throw reports it under that prefix.
    const std::string where = std::string("EventTrackProxy.") + operation + "('" + eventName + "')";
    if (!ReadJson(json, where, properties, error)) throw std::runtime_error(error);
    if (!properties.is_object()) throw std::runtime_error(where + ": the properties must be a JSON object");
    return properties;
}

// The property setters' reading: the object, or none for anything else (ignored without a word).
bool ReadMap(const std::string& json, nlohmann::json& out) {
    // Text such as 5 is valid JSON but still gives false. out may hold that value by then, so
    // callers use it only after true.
    return JsonHelper::TryTo(json, out) && out.is_object();
}

}  // namespace

EventTrackProxy* EventTrackProxy::Instance() {
    // Built once, on the first call. ResetForTests assigns over this object instead of replacing
    // it, so pointers already handed out stay valid.
    static EventTrackProxy instance;
    return &instance;
}

void EventTrackProxy::Init() { EnableLog(false); }

void EventTrackProxy::EnableLog(bool isEnable) {
    Analytics::Instance().SetLogEnabled(isEnable);
    // Writing the field directly changes forwarding alone; going through EnableLog keeps the SDK's
    // logging in step with it.
    IsEnableTrack = isEnable;
}

void EventTrackProxy::Track(const std::string& eventName, const std::string& json) {
    // The check comes before the parsing, so malformed properties throw only while tracking is on.
    if (!IsEnableTrack) return;
    Analytics::Instance().Track(eventName, EventProperties("Track", eventName, json));
}

void EventTrackProxy::FirstTrack(const std::string& eventName, const std::string& json) {
    if (!IsEnableTrack) return;
    Analytics::Instance().FirstTrack(eventName, EventProperties("FirstTrack", eventName, json));
}

void EventTrackProxy::SetStaticPublicProperty(const std::string& json) {
    if (!IsEnableTrack) return;
    nlohmann::json properties;
    if (ReadMap(json, properties)) Analytics::Instance().SetSuperProperties(properties);
}

void EventTrackProxy::SetDynmicPublicProperty(DynamicPropertyHandler func) {
    if (!IsEnableTrack) return;
    // The old script function is released while its handle is still held, then the handle is
    // emptied so that a native handler has no script function attached. The old handler_ carries a
    // copy of that handle, so it is replaced straight after.
    scriptHandler_.Release();
    scriptHandler_ = LuaFunction();
    handler_ = std::move(func);
    // The provider keeps no state and reaches handler_ through Instance() each time it is asked,
    // so an empty func is registered as well and simply yields the empty text.
    Analytics::Instance().SetDynamicSuperPropertiesProvider(std::make_shared<DynamicData>());
}

void EventTrackProxy::SetDynmicPublicPropertyScript(LuaFunction func) {
    // This check is needed besides the one in SetDynmicPublicProperty: without it, that call would
    // return early and the last line would still overwrite scriptHandler_, leaving it out of step
    // with handler_.
    if (!IsEnableTrack) return;
    DynamicPropertyHandler handler;
    // A nil function leaves handler empty, and a call that yields no string becomes the empty
    // text. The lambda copies func, so func can still be moved from below.
    if (func) handler = [func] { return func.Call<std::string>().value_or(std::string()); };
    SetDynmicPublicProperty(std::move(handler));
    // Stored last because SetDynmicPublicProperty releases and empties scriptHandler_; set
    // earlier, the new function would be released at once.
    scriptHandler_ = std::move(func);
}

std::string EventTrackProxy::DoDynamicPropertyHandler() { return handler_ ? handler_() : std::string(); }

void EventTrackProxy::SetUserProperty(const std::string& json) {
    if (!IsEnableTrack) return;
    nlohmann::json properties;
    if (ReadMap(json, properties)) Analytics::Instance().UserSet(std::move(properties));
}

void EventTrackProxy::SetUserPropertyOnce(const std::string& json) {
    if (!IsEnableTrack) return;
    nlohmann::json properties;
    if (ReadMap(json, properties)) Analytics::Instance().UserSetOnce(std::move(properties));
}

void EventTrackProxy::SetUserPropertyAdd(const std::string& json) {
    nlohmann::json properties;
    if (ReadMap(json, properties)) Analytics::Instance().UserAdd(std::move(properties));
}

// An empty answer can simply mean that tracking is off, so it should not be used as an id.
std::string EventTrackProxy::GetDeviceId() { return IsEnableTrack ? Analytics::Instance().DeviceId() : std::string(); }

void EventTrackProxy::CalibrateTime(std::int64_t unixTime) {
    if (IsEnableTrack) Analytics::Instance().CalibrateTime(unixTime);
}

void EventTrackProxy::Flush() {
    if (IsEnableTrack) Analytics::Instance().Flush();
}

// A login made while tracking is off is not remembered; it has to be repeated after
// EnableLog(true).
void EventTrackProxy::Login(const std::string& accountId) {
    if (IsEnableTrack) Analytics::Instance().Login(accountId);
}

void EventTrackProxy::Logout() {
    if (IsEnableTrack) Analytics::Instance().Logout();
}

void EventTrackProxy::SetGuestId(const std::string& guestId) {
    if (IsEnableTrack) Analytics::Instance().SetDistinctId(guestId);
}

std::string EventTrackProxy::GetGuestId() {
    return IsEnableTrack ? Analytics::Instance().DistinctId() : std::string();
}

void EventTrackProxy::ResetForTests() {
    EventTrackProxy* instance = Instance();
    // Released before the assignment overwrites the handle. The assignment then turns tracking off
    // and empties handler_, while the static texts are not part of the instance and are cleared
    // separately. A provider already registered with the SDK is not touched here and finds no
    // handler.
    instance->scriptHandler_.Release();
    *instance = EventTrackProxy();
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
    c.Method("FirstTrack", &EventTrackProxy::FirstTrack).Args({"eventName", "json"});
    c.Method("SetStaticPublicProperty", &EventTrackProxy::SetStaticPublicProperty).Args({"json"});
    // Scripts get the LuaFunction form under the plain name; the std::function form is for C++
    // callers.
    c.Method("SetDynmicPublicProperty", &EventTrackProxy::SetDynmicPublicPropertyScript)
        .Args({"func"})
        .Doc("func() returns a JSON object text added to every event");
    c.Method("DoDynamicPropertyHandler", &EventTrackProxy::DoDynamicPropertyHandler);
    c.Method("SetUserProperty", &EventTrackProxy::SetUserProperty).Args({"json"});
    c.Method("SetUserPropertyOnce", &EventTrackProxy::SetUserPropertyOnce).Args({"json"});
    c.Method("SetUserPropertyAdd", &EventTrackProxy::SetUserPropertyAdd)
        .Args({"json"})
        .Doc("forwards whether or not tracking is enabled");
    c.Method("GetDeviceId", &EventTrackProxy::GetDeviceId);
    c.Method("CalibrateTime", &EventTrackProxy::CalibrateTime).Args({"unixTime"});
    c.Method("Flush", &EventTrackProxy::Flush);
    c.Method("Login", &EventTrackProxy::Login).Args({"accountId"});
    c.Method("Logout", &EventTrackProxy::Logout);
    c.Method("SetGuestId", &EventTrackProxy::SetGuestId).Args({"guestId"});
    c.Method("GetGuestId", &EventTrackProxy::GetGuestId);
}

}  // namespace tessary
