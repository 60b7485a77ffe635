// The render classes through the real Lua bridge: camera conversions, renderer components created
// by name, shared textures and sprites kept alive by scripts, and the RenderSettings statics.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderRegistration.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Runs scripts against a live world and compares what Lua sees with the native objects. The log
// capture comes first, so it covers the set-up of everything after it. The Lua environment comes
// last, so it is torn down while the world it refers to still exists.
class RenderScriptTest : public ::testing::Test {
protected:
    RenderScriptTest() : appScope_(app_), world_(std::make_shared<ManualClock>()), worldScope_(world_) {
        // Scripts reach components and types by name, so the classes must be registered before the
        // first one runs.
        RegisterRenderClasses();
        app_.screen().SetSize(800, 600);
    }
    // The render settings are static, and a test that switches fog on would otherwise leave it on
    // for the next one.
    ~RenderScriptTest() override { RenderSettings::Reset(); }

    // Returns the first result as text, or the error text when the script fails or returns
    // nothing. A failed script is only a non-fatal failure here, so the caller's comparison shows
    // the message as well.
    std::string Run(const std::string& code) {
        LuaResult r = env_.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok && !r.values.empty() ? r.values.front().AsString() : r.error;
    }

    ScopedLogCapture log_;
    Application app_;
    ScopedCurrentApplication appScope_;
    World world_;
    World::Scope worldScope_;
    LuaEnv env_;
};

TEST_F(RenderScriptTest, CameraConversionsFromLuaMatchTheNativeCamera) {
    SceneObject* go = world_.CreateObject("Camera");
    go->transform()->SetPosition({1, 2, -10});
    ASSERT_TRUE(env_.SetGlobal("go", go));
    // The camera sits at (1, 2, -10), so the point (1, 2, 0) is straight ahead at distance 10 and
    // lands on the screen centre. cam is deliberately not local: the later scripts in this test
    // use it.
    EXPECT_EQ(Run(R"(
        cam = go:AddComponent("Camera")
        cam.fieldOfView = 90
        cam.clearFlags = native.CameraClearFlags.SolidColor
        local centre = cam:WorldToScreenPoint(native.Vector3(1, 2, 0))
        return string.format("%.3f %.3f %.3f", centre.x, centre.y, centre.z))"),
              "400.000 300.000 10.000");
    auto* camera = go->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView(), 90.0f);
    EXPECT_EQ(camera->clearFlags(), CameraClearFlags::SolidColor);

    const Vector3 world(3.5f, -1.25f, 4.0f);
    const Vector3 screen = camera->WorldToScreenPoint(world);
    // The first triple must match the native conversion to three decimals and the second must
    // return the starting point. The ray through the screen centre runs along z, hence 1.000.
    EXPECT_EQ(Run(R"(
        local p = cam:WorldToScreenPoint(native.Vector3(3.5, -1.25, 4))
        local back = cam:ScreenToWorldPoint(p)
        local ray = cam:ScreenPointToRay(native.Vector3(400, 300, 0))
        return string.format("%.3f %.3f %.3f | %.3f %.3f %.3f | %.3f", p.x, p.y, p.z, back.x, back.y, back.z,
                             ray.direction.z))"),
              Format("{0:.3f} {1:.3f} {2:.3f} | 3.500 -1.250 4.000 | 1.000", screen.x, screen.y, screen.z));
    // The sizes print without a decimal part, so they reach Lua as integers; float values print as
    // 2.0 in the next test.
    EXPECT_EQ(Run("return tostring(cam.pixelWidth) .. 'x' .. tostring(cam.pixelHeight)"), "800x600");
}

TEST_F(RenderScriptTest, SharedTexturesSpritesAndRenderSettings) {
    SceneObject* go = world_.CreateObject("Sprite");
    ASSERT_TRUE(env_.SetGlobal("go", go));
    // The sprite covers 32 by 16 pixels at 16 pixels per unit, which gives 2.0 by 1.0 units. The
    // texture and sprite are locals, so once the script ends the renderer's reference is what the
    // native checks below go through.
    EXPECT_EQ(Run(R"(
        local tex = native.Texture2D(64, 32)
        tex.name = "atlas"
        local sprite = native.Sprite.Create(tex, native.Rect(0, 0, 32, 16), native.Vector2(0.5, 0.5), 16)
        sprite.name = "icon"
        local sr = go:AddComponent("SpriteRenderer")
        sr.sprite = sprite
        sr.flipX = true
        native.RenderSettings.fog = true
        native.RenderSettings.fogDensity = 0.25
        native.RenderSettings.fogMode = native.FogMode.Linear
        return sr.sprite.texture.name .. " " .. tostring(sr.size.x) .. " " .. tostring(sr.bounds.size.y))"),
              "atlas 2.0 1.0");
    auto* renderer = go->GetComponent<SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->sprite(), nullptr);
    EXPECT_EQ(renderer->sprite()->name(), "icon");
    EXPECT_EQ(renderer->sprite()->texture()->width(), 64);
    EXPECT_TRUE(renderer->flipX());
    EXPECT_TRUE(RenderSettings::fog());
    // 0.25 has an exact binary form, so an exact comparison holds after the trip through Lua's
    // doubles.
    EXPECT_EQ(RenderSettings::fogDensity(), 0.25f);
    EXPECT_EQ(RenderSettings::fogMode(), FogMode::Linear);

    // The material read through a renderer is its own copy; the shared one stays untouched.
    EXPECT_EQ(Run(R"(
        local mr = go:AddComponent("MeshRenderer")
        local shared = native.Material("Standard")
        shared.name = "stone"
        mr.sharedMaterial = shared
        mr.material:SetFloat("_Glossiness", 0.75)
        return mr.material.name .. " " .. tostring(shared:HasProperty("_Glossiness")) .. " " ..
               tostring(mr.material:GetFloat("_Glossiness")))"),
              "stone (Instance) false 0.75");
}

}  // namespace
}  // namespace tessary
