/*
 * Makes the text widgets and their helper records known to the class registry under string names.
 * RegisterUiTextTypes is the entry point: it runs once, registering the platform's UI classes,
 * then the records and enums, then the components. The small functions at the top adapt the link
 * click event to scripts, turning a Lua function into a listener and a listener id into a plain
 * integer.
 */
#include "ui/text/TextTypes.h"

#include <cstdint>
#include <string>

#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/script/LuaFunction.h"
#include "platform/ui/UIRegistration.h"
#include "ui/text/BestFitText.h"
#include "ui/text/HrefText.h"
#include "ui/text/RichTextAlphaChange.h"
#include "ui/text/StrictText.h"
#include "ui/text/UIText.h"

namespace tessary {
namespace {

// The lambda captures fn by value, so the listener holds its own copy after this call returns. The
// returned number is the only key a script has for removing this one listener later.
std::int64_t AddHrefListener(HrefClickEvent& e, LuaFunction fn) {
    return static_cast<std::int64_t>(
        e.AddListener([fn](const std::string& id, const std::string& name, const std::string& url) {
             fn.Call(id, name, url);
         }).value);
}

// Casting back to unsigned restores the exact bits AddHrefListener handed out, even if the script
// saw the id as a negative number. The result is passed on from the event's own RemoveListener.
bool RemoveHrefListener(HrefClickEvent& e, std::int64_t id) {
    return e.RemoveListener(ListenerId{static_cast<std::uint64_t>(id)});
}

// Lets a script raise the event itself; listeners added through AddHrefListener get the three
// strings in this same order.
void InvokeHref(HrefClickEvent& e, const std::string& id, const std::string& name, const std::string& url) {
    e.Invoke(id, name, url);
}

void RegisterRecords() {
    ClassRegistry& r = ClassRegistry::Instance();
    // The quoted strings are the registered names, separate from the C++ identifiers. Renaming an
    // enumerator in C++ leaves scripts and content working as long as its string stays the same.
    r.Enum<MatchType>("MatchType")
        .Value("none", MatchType::none)
        .Value("gap", MatchType::gap)
        .Value("href", MatchType::href)
        .Value("icon", MatchType::icon)
        .Value("line", MatchType::line)
        .Doc("the word before '=' in a link tag (only href tags become links)");
    r.Enum<LineType>("LineType").Value("straight", LineType::straight).Value("wavy", LineType::wavy);
    r.Register<BoxInfo>("BoxInfo", [](ClassBuilder<BoxInfo>& c) {
        c.ValueType().Doc("Where a link lies: its vertex range and one box per line.");
        c.Constructor<>();
        c.Field("id", &BoxInfo::id);
        c.Field("startIndex", &BoxInfo::startIndex);
        c.Field("endIndex", &BoxInfo::endIndex);
        c.Field("name", &BoxInfo::name);
        c.Field("color", &BoxInfo::color);
        c.Field("boxes", &BoxInfo::boxes);
    });
    // Lists the same six fields as BoxInfo and adds url. Nothing is taken over from the BoxInfo
    // registration, so a new field that scripts need on both types has to be added in both places.
    r.Register<HrefInfo>("HrefInfo", [](ClassBuilder<HrefInfo>& c) {
        c.ValueType().Doc("A link: its box information and its text.");
        c.Constructor<>();
        c.Field("id", &HrefInfo::id);
        c.Field("startIndex", &HrefInfo::startIndex);
        c.Field("endIndex", &HrefInfo::endIndex);
        c.Field("name", &HrefInfo::name);
        c.Field("color", &HrefInfo::color);
        c.Field("boxes", &HrefInfo::boxes);
        c.Field("url", &HrefInfo::url);
    });
    r.Register<LineInfo>("LineInfo", [](ClassBuilder<LineInfo>& c) {
        c.ValueType().Doc("Underline settings.");
        c.Constructor<>();
        // These names match the members letter for letter, unusual spellings included; changing a
        // string breaks whatever looks the field up by it.
        c.Field("m_LineOffset", &LineInfo::m_LineOffset);
        c.Field("m_LineHeight", &LineInfo::m_LineHeight);
        c.Field("m_SingleLineLength", &LineInfo::m_SingleLineLength);
        c.Field("m_BrokenLineRario", &LineInfo::m_BrokenLineRario);
        c.Field("m_SingleLineRatio", &LineInfo::m_SingleLineRatio);
        c.Field("m_LineRatio", &LineInfo::m_LineRatio);
        c.Field("m_OffsetRatio", &LineInfo::m_OffsetRatio);
        c.Field("m_LineType", &LineInfo::m_LineType);
    });
    r.Register<HrefClickEvent>("HrefClickEvent", [](ClassBuilder<HrefClickEvent>& c) {
        c.Doc("Raised with (id, name, url) when a link is tapped.");
        // Adding, removing and invoking go through the adapters above because their arguments or
        // results need converting or spelling out; the other two methods are bound directly.
        c.Method("AddListener", &AddHrefListener).Args({"call"}).Doc("returns the listener's id");
        c.Method("RemoveListener", &RemoveHrefListener).Args({"id"});
        c.Method("RemoveAllListeners", &HrefClickEvent::RemoveAllListeners);
        c.Method("GetListenerCount", &HrefClickEvent::GetListenerCount);
        c.Method("Invoke", &InvokeHref).Args({"id", "name", "url"});
    });
}

}  // namespace

void RegisterUiTextTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call made during registration also returns at once
    // instead of registering everything twice.
    registered = true;
    RegisterUIClasses();
    RegisterRecords();
    RegisterComponent<HrefText>();
    RegisterComponent<BestFitText>();
    RegisterComponent<StrictText>();
    RegisterComponent<RichTextAlphaChange>();
    RegisterComponent<UIText>();
}

}  // namespace tessary
