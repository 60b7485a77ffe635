/*
 * Describes the test classes to the reflection layer and keeps the small world of slots that
 * widget handles point into. RegisterTestTypes hands the classes to the registry, and their
 * Reflect functions list members on a builder. A widget handle is turned back into a pointer
 * through the traits set in Widget::Reflect, which lead to WidgetWorld::Resolve. The slot list and
 * the generation counter are function-local statics, so they outlive a single test until Clear
 * drops the slots.
 */
#include "platform/script/TestTypes.h"

#include <lua.hpp>

#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/MathReflection.h"

namespace tessary::test {

namespace {

// A raw static function: any count of numbers in, two results out.
int CountAndSum(lua_State* L) {
    // The arguments sit at stack indices 1 to n, so the top index is also their count. Calling
    // with (1, 2.5) returns 2 and 3.5; calling with nothing returns 0 and 0.
    const int n = lua_gettop(L);
    lua_Number sum = 0;
    // luaL_checknumber raises a Lua error for an argument that is not convertible to a number, and
    // then nothing below runs.
    for (int i = 1; i <= n; ++i) sum += luaL_checknumber(L, i);
    lua_pushinteger(L, n);
    lua_pushnumber(L, sum);
    return 2;
}

}  // namespace

void Counter::Reflect(ClassBuilder<Counter>& c) {
    c.Doc("A test counter with one field of every kind.");
    c.Constructor<>();
    c.Constructor<int>().Args({"start"});
    c.Field("count", &Counter::count).Doc("the current count");
    c.Field("name", &Counter::name);
    c.Field("enabled", &Counter::enabled);
    c.Field("tiny", &Counter::tiny);
    c.Field("byte", &Counter::byte);
    c.Field("big", &Counter::big);
    c.Field("ubig", &Counter::ubig);
    c.Field("ratio", &Counter::ratio);
    c.Field("precise", &Counter::precise);
    c.Field("mode", &Counter::mode);
    c.Field("offset", &Counter::offset);
    c.Field("values", &Counter::values);
    c.Field("points", &Counter::points);
    c.Field("scores", &Counter::scores);
    c.Field("payload", &Counter::payload);
    c.Field("onChange", &Counter::onChange).Doc("called with (counter, value)");
    c.Field("userData", &Counter::userData);
    c.Field("anything", &Counter::anything).Doc("any script value");
    // SetTotal divides by ten in integers, so writing 37 stores a count of 3 and reads back as 30.
    // The next property has a getter but no setter.
    c.Property("total", &Counter::Total, &Counter::SetTotal);
    c.Property("readTotal", &Counter::Total);
    // The casts pick one overload each, because &Counter::Add alone is ambiguous. Two of the three
    // take one argument, so the count of arguments cannot tell them apart; the type has to.
    c.Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add)).Args({"n"}).Doc("adds n");
    c.Method("Add", static_cast<int (Counter::*)(int, int)>(&Counter::Add)).Args({"a", "b"});
    c.Method("Add", static_cast<std::string (Counter::*)(const std::string&)>(&Counter::Add))
        .Args({"suffix"});
    c.Method("Scale", &Counter::Scale);
    c.Method("Echo64", &Counter::Echo64);
    c.Method("EchoU64", &Counter::EchoU64);
    c.Method("EchoTiny", &Counter::EchoTiny);
    c.Method("EchoU16", &Counter::EchoU16);
    c.Method("NextMode", &Counter::NextMode);
    c.Method("Doubled", &Counter::Doubled);
    c.Method("Inverted", &Counter::Inverted);
    c.Method("Reversed", &Counter::Reversed);
    c.Method("Fail", &Counter::Fail);
    c.Method("FailNamed", &Counter::FailNamed);
    c.Method("Notify", &Counter::Notify);
    c.StaticMethod("Make", &Counter::Make).Args({"start"});
    // The signature is written out by hand because a function taking lua_State* carries no
    // parameter or result types to deduce.
    c.RawStaticMethod("CountAndSum", &CountAndSum, {{"first", "number"}, {"second", "number?"}},
                      {"integer", "number"})
        .Doc("how many numbers, and their sum");
    c.StaticField("created", &Counter::created);
    c.StaticField("motto", &Counter::motto);
    c.Enum<Mode>("Mode").Value("Slow", Mode::Slow).Value("Fast", Mode::Fast).Value("Turbo", Mode::Turbo);
}

// Defined here because WidgetWorld is declared after Widget in the header. Returns null when no
// live widget has the name.
Widget* Widget::Find(const std::string& name) { return WidgetWorld::FindByName(name); }

void Widget::Reflect(ClassBuilder<Widget>& c) {
    ObjectHandleTraits traits;
    traits.resolve = [](ObjectHandle h) -> void* { return WidgetWorld::Resolve(h); };
    traits.handleOf = [](const void* p) { return static_cast<const Widget*>(p)->handle; };
    // TypeName is virtual, so a Button seen through a Widget pointer looks up "Button". The
    // strings it returns must match the names used in RegisterTestTypes.
    traits.dynamicClass = [](const void* p) {
        return ClassRegistry::Instance().FindClass(static_cast<const Widget*>(p)->TypeName());
    };
    traits.deadTypeName = &WidgetWorld::DeadTypeName;
    c.Handles(traits);
    c.Field("label", &Widget::label);
    c.Field("clicks", &Widget::clicks);
    c.Method("GetName", &Widget::GetName);
    c.Method("SetLabel", &Widget::SetLabel);
    c.Method("Attach", &Widget::Attach);
    c.Method("IsSibling", &Widget::IsSibling);
    c.StaticMethod("Find", &Widget::Find);
}

void Button::Reflect(ClassBuilder<Button>& c) {
    c.Base<Widget>().Doc("A widget that counts clicks.");
    c.Method("Click", &Button::Click);
}

std::vector<WidgetWorld::Slot>& WidgetWorld::slots() {
    // Starts with one empty slot so that real objects begin at index 1 and index 0 can mean no
    // object.
    static std::vector<Slot> s(1);
    return s;
}

std::uint32_t& WidgetWorld::generation() {
    // Create increments before use, so the first object gets generation 1. Clear leaves the
    // counter alone: a handle kept from before it does not match a new object that reuses the same
    // index.
    static std::uint32_t g = 0;
    return g;
}

Widget* WidgetWorld::Resolve(ObjectHandle h) {
    auto& s = slots();
    // The bounds test must come before the slot is read, since Clear can leave handles whose index
    // is past the end.
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return nullptr;
    return s[h.index].object.get();
}

std::string_view WidgetWorld::DeadTypeName(ObjectHandle h) {
    auto& s = slots();
    // The view points into the slot's own string, so it must not be kept across a Create or Clear.
    // Slot 0 has no object and an empty name, and so gives an empty view.
    return h.index < s.size() && !s[h.index].object ? std::string_view(s[h.index].deadType)
                                                    : std::string_view();
}

void WidgetWorld::Destroy(Widget* w) {
    // The slot stays in the list, because removing it would shift the indices held by other
    // handles. The type name is copied first, as the virtual call needs the object alive; w
    // dangles once reset has run.
    Slot& slot = slots()[w->handle.index];
    slot.deadType = w->TypeName();
    slot.generation = 0;
    slot.object.reset();
}

Widget* WidgetWorld::FindByName(const std::string& name) {
    for (Slot& slot : slots()) {
        // Slot 0 and the slots of destroyed widgets hold null and are skipped. With duplicate
        // names the earliest created live widget wins.
        if (slot.object && slot.object->name == name) return slot.object.get();
    }
    return nullptr;
}

// Shrinking to one slot destroys the widgets and keeps the reserved slot 0.
void WidgetWorld::Clear() { slots().resize(1); }

void RegisterTestTypes() {
    RegisterMathTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<Counter>("Counter");
    r.Register<Holder>("Holder");
    r.Register<Widget>("Widget");
    r.Register<Button>("Button");
}

}  // namespace tessary::test
