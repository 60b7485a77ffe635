#pragma once
// Test-only classes registered with the bridge: a shared reference class with every field kind,
// an engine-object family (Widget, Button) living in a small handle world, and an enumeration.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaTable.h"
#include "platform/script/LuaValue.h"

namespace tessary::test {

enum class Mode : std::uint8_t { Slow = 0, Fast = 1, Turbo = 7 };

class Counter {
public:
    Counter() { ++alive; }
    explicit Counter(int start) : count(start) { ++alive; }
    Counter(const Counter& o) = delete;
    ~Counter() { --alive; }
    static inline int alive = 0;

    int count = 0;
    std::string name = "counter";
    bool enabled = true;
    std::int8_t tiny = 0;
    std::uint8_t byte = 0;
    std::int64_t big = 0;
    std::uint64_t ubig = 0;
    float ratio = 0;
    double precise = 0;
    Mode mode = Mode::Slow;
    Vector3 offset;
    std::vector<int> values;
    std::vector<Vector3> points;
    std::map<std::string, int> scores;
    std::vector<std::uint8_t> payload;
    LuaFunction onChange;
    LuaTable userData;
    LuaValue anything;

    // Overloads by arity and, at arity 1, by type.
    int Add(int n) { return count += n; }
    int Add(int a, int b) { return count += a + b; }
    std::string Add(const std::string& s) { return name += s; }
    double Scale(double f) { return count * f; }
    std::int64_t Echo64(std::int64_t v) const { return v; }
    std::uint64_t EchoU64(std::uint64_t v) const { return v; }
    std::int8_t EchoTiny(std::int8_t v) const { return v; }
    std::uint16_t EchoU16(std::uint16_t v) const { return v; }
    Mode NextMode(Mode m) const { return m == Mode::Slow ? Mode::Fast : Mode::Turbo; }
    std::vector<int> Doubled(const std::vector<int>& in) const {
        std::vector<int> out;
        for (int v : in) out.push_back(v * 2);
        return out;
    }
    std::map<std::string, int> Inverted(const std::map<std::string, int>& in) const {
        std::map<std::string, int> out;
        for (const auto& [k, v] : in) out[k] = -v;
        return out;
    }
    std::vector<std::uint8_t> Reversed(const std::vector<std::uint8_t>& in) const {
        return {in.rbegin(), in.rend()};
    }
    void Fail() { throw std::runtime_error("boom"); }
    // A function that names itself in its error is not named again by the bridge.
    void FailNamed() { throw std::runtime_error("Counter.FailNamed: boom"); }
    // Calls the script function stored in onChange: native -> Lua through a held function.
    bool Notify(int value) { return onChange.Call(this, value); }
    int Total() const { return count * 10; }
    void SetTotal(int v) { count = v / 10; }

    static inline int created = 0;
    static inline std::string motto = "count on it";
    static std::shared_ptr<Counter> Make(int start) {
        ++created;
        return std::make_shared<Counter>(start);
    }

    static void Reflect(ClassBuilder<Counter>& c);
};

// Its first member shares its address: the bridge must still tell the two apart.
struct Holder {
    Counter first;
    Counter& First() { return first; }
    static void Reflect(ClassBuilder<Holder>& c) { c.Method("First", &Holder::First); }
};

// Engine objects in a test handle world: (index, generation) slots, destroyed objects go null.
class Widget {
public:
    virtual ~Widget() = default;
    virtual const char* TypeName() const { return "Widget"; }
    ObjectHandle handle;
    std::string name;
    std::string label;
    int clicks = 0;

    std::string GetName() const { return name; }
    void SetLabel(const std::string& l) { label = l; }
    // Reference parameter: nil is refused.
    void Attach(Widget& other) { label = "attached:" + other.name; }
    // Pointer parameter: nil is allowed.
    bool IsSibling(Widget* other) const { return other != nullptr && other != this; }

    static Widget* Find(const std::string& name);
    static void Reflect(ClassBuilder<Widget>& c);
};

class Button : public Widget {
public:
    const char* TypeName() const override { return "Button"; }
    void Click() { ++clicks; }
    static void Reflect(ClassBuilder<Button>& c);
};

class WidgetWorld {
public:
    template <class T>
    static T* Create(const std::string& name) {
        auto object = std::make_unique<T>();
        T* raw = object.get();
        raw->name = name;
        raw->handle = {static_cast<std::uint32_t>(slots().size()), ++generation()};
        slots().push_back({std::move(object), raw->handle.generation, ""});
        return raw;
    }
    static void Destroy(Widget* w);
    static void Clear();
    static Widget* FindByName(const std::string& name);
    static Widget* Resolve(ObjectHandle h);
    static std::string_view DeadTypeName(ObjectHandle h);

private:
    struct Slot {
        std::unique_ptr<Widget> object;
        std::uint32_t generation = 0;
        std::string deadType;
    };
    static std::vector<Slot>& slots();
    static std::uint32_t& generation();
};

// Registers the math types and every class above (idempotent).
void RegisterTestTypes();

}  // namespace tessary::test
