// The scene classes and a component registered once (RegisterComponent), seen through the real Lua
// bridge: creatable and found by type name, properties and methods, checked handles, and the
// reflection field copy of Instantiate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/LogSinks.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"

namespace tessary::testing {
namespace {

// Test component covering a plain value, a handle, a list of handles and a field left out of
// copying, so one type can exercise both the Lua bridge and the Instantiate copy.
class Spinner : public Behaviour {
    TESSARY_COMPONENT(Spinner, Behaviour)

public:
    float speed = 90;
    Handle<Transform> target;
    std::vector<Handle<SceneObject>> marks;
    int spins = 0;
    int notCloned = 0;

    // Returns the running total rather than the turns just added, so Spin(2) followed by Spin(1)
    // gives 3 and proves that both calls reached the same instance.
    int Spin(int turns) { return spins += turns; }

    static void Reflect(ClassBuilder<Spinner>& c) {
        c.Field("speed", &Spinner::speed);
        c.Field("target", &Spinner::target);
        c.Field("marks", &Spinner::marks);
        c.Field("spins", &Spinner::spins);
        // Script usage alone lets Lua read and write the field but leaves it out of the
        // Instantiate copy, where the new component keeps the initialiser's 0.
        c.Field("notCloned", &Spinner::notCloned).Usage(kUsageScript);
        c.Method("Spin", &Spinner::Spin).Args({"turns"});
    }
};

// A subclass nobody registers: it is seen as its nearest registered base and still copied.
class FastSpinner : public Spinner {
    TESSARY_COMPONENT(FastSpinner, Spinner)
};

class SceneScriptTest : public ::testing::Test {
protected:
    // Members are built before this body, so env already exists when the types are first
    // registered and has to find them afterwards. The body runs once per test, so registering the
    // same types again in one process must work.
    SceneScriptTest() {
        RegisterComponent<Spinner>();
        // Only the component type registry learns of FastSpinner: AddComponent can create it by
        // name, yet it has no reflected class of its own.
        ComponentTypeRegistry::Instance().Register<FastSpinner>();
    }

    // A Lua error fails the test but still yields text: the first result as a string, or the error
    // field when the chunk failed or returned nothing.
    std::string Run(const std::string& code) {
        LuaResult r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok && !r.values.empty() ? r.values.front().AsString() : r.error;
    }
    std::string ErrorOf(const std::string& code) {
        // pcall turns the expected error into an ordinary pair of results, so the chunk itself
        // must still succeed. The newline before end keeps a trailing Lua comment in the snippet
        // from swallowing it.
        LuaResult r =
            env.DoString("local ok, e = pcall(function() " + code + "\nend) return ok, tostring(e)");
        EXPECT_TRUE(r.ok) << r.error;
        // Guards the indexed reads below, because a failed EXPECT does not leave the function.
        if (r.values.size() != 2) return "<no result>";
        EXPECT_FALSE(r.values[0].AsBool()) << code;
        return r.values[1].AsString();
    }

    // The declaration order matters: members are destroyed in reverse, so env closes while the
    // world its handles refer to still exists, and scope ends before the world does.
    ScopedLogCapture log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    LuaEnv env;
};

TEST_F(SceneScriptTest, OneRegistrationMakesAComponentCreatableScriptableAndCloned) {
    const ClassInfo* info = ClassRegistry::Instance().FindClass("Spinner");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->base(), ClassRegistry::Of<Behaviour>());
    EXPECT_EQ(ComponentTypeRegistry::Instance().Find("Spinner"), &Spinner::StaticType());
    EXPECT_EQ(Spinner::StaticType().reflection(), info);

    SceneObject* root = world.CreateObject("Root");
    SceneObject* child = world.CreateObject("Child", root->transform());
    SceneObject* outside = world.CreateObject("Outside");
    ASSERT_TRUE(env.SetGlobal("go", root));
    ASSERT_TRUE(env.SetGlobal("outside", outside));
    // The float prints as 45.0 in Lua. The two marks are one object inside the tree that is copied
    // later and one outside it.
    EXPECT_EQ(Run(R"(
        local s = go:AddComponent("Spinner")
        s.speed = 45
        s.target = go.transform:Find("Child")
        s.marks = { go.transform:GetChild(0).gameObject, outside }
        s.notCloned = 5
        s:Spin(2)
        local again = go:GetComponent("Spinner")
        return tostring(again.speed) .. " " .. again:Spin(1) .. " " .. again.target.gameObject.name)"),
              "45.0 3 Child");
    auto* spinner = root->GetComponent<Spinner>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->target.TryGet(), child->transform());

    // Instantiate copies the cloned fields and re-points handles into the copied tree.
    SceneObject* copy = world.Instantiate(*root);
    auto* copied = copy->GetComponent<Spinner>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->speed, 45.0f);
    EXPECT_EQ(copied->spins, 3);
    EXPECT_EQ(copied->notCloned, 0);
    SceneObject* copiedChild = copy->transform()->GetChild(0)->sceneObject();
    // The original target lay inside the copied tree, so the handle must lead to the copy's own
    // child and not back to Child.
    EXPECT_EQ(copied->target.TryGet(), copiedChild->transform());
    ASSERT_EQ(copied->marks.size(), 2u);
    EXPECT_EQ(copied->marks[0].TryGet(), copiedChild);
    // This object was not part of the copied tree and has no counterpart there, so the handle
    // keeps pointing at the original.
    EXPECT_EQ(copied->marks[1].TryGet(), outside);

    // An unregistered subclass is created by name, seen by scripts as Spinner, and copied the same way.
    auto* fast = static_cast<FastSpinner*>(outside->AddComponent("FastSpinner"));
    ASSERT_TRUE(fast);
    fast->speed = 7;
    EXPECT_EQ(Run("return tostring(outside:GetComponent('FastSpinner').speed)"), "7.0");
    // The copy has to keep its real type: if Instantiate created the registered base instead, this
    // lookup would not find a FastSpinner.
    EXPECT_EQ(world.Instantiate(*outside)->GetComponent<FastSpinner>()->speed, 7.0f);
}

TEST_F(SceneScriptTest, ObjectsAndTransformsFromScripts) {
    SceneObject* root = world.CreateObject("Root");
    ASSERT_TRUE(env.SetGlobal("go", root));
    // With t unrotated at (1,2,3) and scaled by 2, A's local (1,0,0) lands at (3,2,3), read before
    // t moves again. B was made first sibling, so it is listed ahead of A.
    EXPECT_EQ(Run(R"(
        local V = native.Vector3
        local t = go.transform
        local a = native.SceneObject.Create("A")
        a.transform:SetParent(t)
        local b = native.SceneObject.Create("B")
        b.transform.parent = t
        b.transform:SetAsFirstSibling()
        go.layer = 5
        go.tag = "Player"
        t.position = V(1, 2, 3)
        t.localScale = V(2, 2, 2)
        a.transform.localPosition = V(1, 0, 0)
        local world = a.transform.position
        t:Translate(V(0, 0, 1))
        t:Translate(0, 1, 0)
        t:Translate(V(1, 0, 0), native.Space.World)
        t:Rotate(V(0, 90, 0))
        local names = {}
        for i = 0, t.childCount - 1 do names[#names + 1] = t:GetChild(i).gameObject.name end
        a:SetActive(false)
        return table.concat(names, ",") .. " " .. tostring(world) .. " " .. go.layer .. " " ..
            tostring(go:CompareTag("Player")) .. " " .. tostring(a.activeSelf) .. " " ..
            tostring(a.transform:GetSiblingIndex()) .. " " .. tostring(native.SceneObject.Find("Root") == go))"),
              "B,A (3.00, 2.00, 3.00) 5 true false 1 true");
    const Transform* t = root->transform();
    // The three unit moves add (1,1,1) to (1,2,3). Rotate comes after them, so moves in own space
    // and in world space still share the same axes.
    EXPECT_EQ(t->position(), Vector3(2, 3, 4));
    EXPECT_NEAR(t->eulerAngles().y, 90.0f, 1e-3f);
    // An unknown component name gives nil in Lua instead of raising an error.
    EXPECT_EQ(Run("return tostring(go:GetComponent('Transform') == go.transform and go:GetComponent('Nope') "
                  "== nil)"),
              "true");
}

TEST_F(SceneScriptTest, ADestroyedObjectBehindALuaReference) {
    SceneObject* root = world.CreateObject("Root");
    auto* spinner = root->AddComponent<Spinner>();
    ASSERT_TRUE(env.SetGlobal("go", root));
    // The cast leaves SetGlobal only the static type Component. The metatable comparison then
    // shows that the bridge looked up the real type, without which s.speed would not resolve.
    ASSERT_TRUE(env.SetGlobal("s", static_cast<Component*>(spinner)));
    EXPECT_EQ(Run("return tostring(getmetatable(s) == getmetatable(go:GetComponent('Spinner')) and s.speed)"),
              "90.0");

    // Destroy is deferred to the end of the frame; the handle stays usable until then.
    Run("native.Object.Destroy(s)");
    EXPECT_EQ(Run("return tostring(native.IsNull(s))"), "false");
    clock->Advance(0.1);
    world.RunFrame(0.1);
    // Only the component was destroyed, so the reference to its object must stay valid.
    EXPECT_EQ(Run("return tostring(native.IsNull(s)) .. tostring(native.IsNull(go))"), "truefalse");
    EXPECT_THAT(ErrorOf("return s.speed"), ::testing::HasSubstr("attempt to use a destroyed Spinner"));

    // Takes effect at once, so no frame has to run before the handle reads as null.
    world.DestroyImmediate(root);
    EXPECT_EQ(Run("return tostring(native.IsNull(go))"), "true");
    EXPECT_THAT(ErrorOf("return go.name"), ::testing::HasSubstr("attempt to use a destroyed SceneObject"));
    EXPECT_THAT(ErrorOf("go:SetActive(true)"),
                ::testing::HasSubstr("attempt to use a destroyed SceneObject"));
}

}  // namespace
}  // namespace tessary::testing
