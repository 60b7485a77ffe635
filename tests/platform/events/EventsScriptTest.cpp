// The event-system components through the real Lua bridge: created by name, configured and asked
// about the selection and the current input module.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/events/EventSystem.h"
#include "platform/events/EventsRegistration.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Locals are destroyed in reverse order, so the Lua environment goes first, while the world and
// application scopes it ran under are still in place.
TEST(EventsScriptTest, EventSystemAndInputModuleFromLua) {
    RegisterEventsClasses();
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope(app);
    World world(std::make_shared<ManualClock>());
    World::Scope worldScope(world);
    LuaEnv env;
    SceneObject* go = world.CreateObject("EventSystem");
    SceneObject* button = world.CreateObject("OkButton");
    ASSERT_TRUE(env.SetGlobal("go", go));
    ASSERT_TRUE(env.SetGlobal("button", button));

    // The script packs five answers into one string. A threshold of -4 reads back as 0, so
    // negative values are clamped. UpdateModules runs before currentInputModule is read, since the
    // module was added just above in the same script.
    LuaResult r = env.DoString(R"(
        local es = go:AddComponent("EventSystem")
        local module = go:AddComponent("StandaloneInputModule")
        module.repeatDelay = 0.25
        es.pixelDragThreshold = -4
        es:UpdateModules()
        es:SetSelectedGameObject(button)
        return tostring(native.EventSystem.current == es) .. " " .. es.currentSelectedGameObject.name .. " " ..
               tostring(es.pixelDragThreshold) .. " " .. tostring(es.currentInputModule == module) .. " " ..
               tostring(es:IsPointerOverGameObject()))");
    ASSERT_TRUE(r.ok) << r.error;
    // This must stop the test on an empty list, because front() on an empty vector is undefined.
    ASSERT_FALSE(r.values.empty());
    EXPECT_EQ(r.values.front().AsString(), "true OkButton 0 true false");

    // The same state is read back from C++, proving that the script changed the real components.
    // The exact comparison with 0.25 holds because that value has an exact binary form.
    auto* eventSystem = go->GetComponent<EventSystem>();
    ASSERT_NE(eventSystem, nullptr);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), button);
    auto* module = go->GetComponent<StandaloneInputModule>();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->repeatDelay, 0.25);
    EXPECT_EQ(eventSystem->currentInputModule(), module);
}

}  // namespace
}  // namespace tessary
