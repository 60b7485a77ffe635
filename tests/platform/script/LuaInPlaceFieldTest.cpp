// Fields read in place (MemberRef::InPlace): one userdata per owner and field that always stands for
// the field's current value, never for freed memory, and shares ownership where a native call needs it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/reflect/ClassRegistry.h"
#include "platform/script/LuaTestFixture.h"

namespace tessary::test {
namespace {

// A record held by value inside its owner.
struct Reading {
    int id = 0;
    std::shared_ptr<Counter> counter;
    static void Reflect(ClassBuilder<Reading>& c) {
        c.ValueType();
        c.Field("id", &Reading::id);
        c.Field("counter", &Reading::counter).InPlace();
    }
};

// Calls back into the script, then goes on using itself.
struct Relay {
    LuaFunction onPing;
    int pings = 0;
    bool Ping() {
        const bool ok = onPing.Call();
        ++pings;
        return ok;
    }
    static void Reflect(ClassBuilder<Relay>& c) {
        c.Constructor<>();
        c.Field("onPing", &Relay::onPing);
        c.Field("pings", &Relay::pings);
        c.Method("Ping", &Relay::Ping);
    }
};

// An engine object (the test handle world) with an in-place record and an in-place shared pointer.
class Gauge : public Widget {
public:
    const char* TypeName() const override { return "Gauge"; }
    Reading reading;
    std::shared_ptr<Counter> counter;
    std::shared_ptr<Relay> relay;
    static inline std::shared_ptr<Counter> kept;
    static void Keep(std::shared_ptr<Counter> c) { kept = std::move(c); }
    static void Reflect(ClassBuilder<Gauge>& c) {
        c.Base<Widget>();
        c.Field("reading", &Gauge::reading).InPlace();
        c.Field("counter", &Gauge::counter).InPlace();
        c.Field("relay", &Gauge::relay).InPlace();
        c.StaticMethod("Keep", &Gauge::Keep);
    }
};

// A shared reference class owning an in-place record (a script makes it with native.Panel()).
struct Panel {
    Panel() { ++alive; }
    Panel(const Panel&) = delete;
    ~Panel() { --alive; }
    static inline int alive = 0;
    Reading reading;
    static void Reflect(ClassBuilder<Panel>& c) {
        c.Constructor<>();
        c.Field("reading", &Panel::reading).InPlace();
    }
};

class LuaInPlaceFieldTest : public LuaTest {
protected:
    LuaInPlaceFieldTest() {
        ClassRegistry::Instance().Register<Reading>("Reading");
        ClassRegistry::Instance().Register<Gauge>("Gauge");
        ClassRegistry::Instance().Register<Panel>("Panel");
        ClassRegistry::Instance().Register<Relay>("Relay");
        gauge = WidgetWorld::Create<Gauge>("gauge");
        EXPECT_TRUE(env.SetGlobal("g", static_cast<Widget*>(gauge)));
    }
    ~LuaInPlaceFieldTest() override { Gauge::kept.reset(); }
    Gauge* gauge = nullptr;
};

TEST_F(LuaInPlaceFieldTest, AValueFieldIsOneUserdataThatReadsAndWritesTheFieldItself) {
    gauge->reading.id = 1;
    Run("r = g.reading; assert(rawequal(r, g.reading)); firstId = r.id");
    EXPECT_EQ(Run("return firstId").AsInteger(), 1);
    gauge->reading.id = 2;
    EXPECT_EQ(Run("return r.id").AsInteger(), 2) << "a kept reference sees the current value";
    Run("r.id = 9");
    EXPECT_EQ(gauge->reading.id, 9);
    EXPECT_TRUE(Run("return r == g.reading").AsBool());
}

TEST_F(LuaInPlaceFieldTest, EveryOwnerKeepsItsOwnViewsWhateverTheReadOrder) {
    // More owners than the bridge remembers recent reads for: each read finds its own view.
    for (int i = 1; i <= 200; ++i) {
        Gauge* other = WidgetWorld::Create<Gauge>("gauge" + std::to_string(i));
        other->reading.id = i;
        ASSERT_TRUE(env.SetGlobal("g" + std::to_string(i), static_cast<Widget*>(other)));
    }
    EXPECT_TRUE(Run(R"(
        local first = {}
        for i = 1, 200 do first[i] = _G["g" .. i].reading end
        for i = 200, 1, -1 do
            local r = _G["g" .. i].reading
            if not rawequal(r, first[i]) or r.id ~= i then return false end
        end
        return true
    )")
                    .AsBool());
}

TEST_F(LuaInPlaceFieldTest, ASharedFieldStandsForWhatItPointsToNowAndIsNilWhenEmpty) {
    EXPECT_TRUE(Run("return g.counter == nil").AsBool());
    gauge->counter = std::make_shared<Counter>(5);
    Run("c = g.counter; assert(rawequal(c, g.counter))");
    EXPECT_EQ(Run("return c.count").AsInteger(), 5);
    gauge->counter = std::make_shared<Counter>(6);
    EXPECT_EQ(Counter::alive, 1) << "the view owns nothing: the replaced counter is gone";
    EXPECT_EQ(Run("return c:Add(1)").AsInteger(), 7);
    EXPECT_EQ(Run("return g.reading.counter").IsNil(), true) << "nested in-place fields";
    gauge->reading.counter = gauge->counter;
    EXPECT_EQ(Run("return g.reading.counter.count").AsInteger(), 7);

    gauge->counter.reset();
    EXPECT_TRUE(Run("return native.IsNull(c) and g.counter == nil").AsBool());
    EXPECT_NE(ErrorOf("return c.count").find("attempt to use an empty Gauge.counter (it holds no Counter now)"),
              std::string::npos)
        << ErrorOf("return c.count");
}

TEST_F(LuaInPlaceFieldTest, ADestroyedOwnerMakesItsViewsRaise) {
    gauge->counter = std::make_shared<Counter>(1);
    Run("r, c = g.reading, g.counter");
    WidgetWorld::Destroy(gauge);
    EXPECT_TRUE(Run("return native.IsNull(r) and native.IsNull(c)").AsBool());
    EXPECT_NE(ErrorOf("return r.id").find("attempt to use a destroyed Gauge"), std::string::npos);
    EXPECT_NE(ErrorOf("return c:Add(1)").find("attempt to use a destroyed Gauge"), std::string::npos);
}

TEST_F(LuaInPlaceFieldTest, NativeCallsShareOwnershipAndKeepTheObjectForTheCall) {
    gauge->counter = std::make_shared<Counter>(3);
    // A shared parameter takes the ownership the field has now.
    Run("native.Gauge.Keep(g.counter)");
    gauge->counter.reset();
    ASSERT_TRUE(Gauge::kept);
    EXPECT_EQ(Gauge::kept->count, 3);

    // A call whose callback empties the field still runs on a live object to its end.
    gauge->relay = std::shared_ptr<Relay>(new Relay);  // its memory goes with it, not with the weak count
    std::weak_ptr<Relay> relay = gauge->relay;
    Run(R"(
        local r = g.relay
        r.onPing = function() g.relay = nil; emptied = native.IsNull(r) end
        pinged = r:Ping()
    )");
    EXPECT_TRUE(Run("return pinged and emptied").AsBool());
    EXPECT_EQ(gauge->relay, nullptr);
    EXPECT_TRUE(relay.expired()) << "released once the call returned";
}

TEST_F(LuaInPlaceFieldTest, AViewKeepsItsOwnerAndBothGoOnceScriptsHoldNeither) {
    Run("kept = native.Panel().reading; kept.id = 4; native.Panel().reading.id = 5");
    Run("collectgarbage(); collectgarbage()");
    EXPECT_EQ(Panel::alive, 1) << "the panel whose view is kept stays, the other one went";
    EXPECT_EQ(Run("return kept.id").AsInteger(), 4);
    Run("kept = nil; collectgarbage(); collectgarbage()");
    EXPECT_EQ(Panel::alive, 0);
}

}  // namespace
}  // namespace tessary::test
