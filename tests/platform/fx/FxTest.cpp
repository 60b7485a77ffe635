// [fx] particle emission and lifetimes, unscaled time, simulation space, baking; video playback
// into a texture and its end; scene files and scripts.
#include <gtest/gtest.h>

#include <memory>

#include "platform/fx/FxRegistration.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/VideoPlayer.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/SerialTypes.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Gives each test its own world whose frames are stepped by hand, so durations are exact and no
// real time passes. The log capture is declared first and therefore covers the construction and
// destruction of the world.
class FxTest : public ::testing::Test {
protected:
    // scope_ is built from world_ and must stay declared after it. Type registration runs again
    // for each test, so it has to tolerate repeated calls within one process.
    FxTest() : world_(std::make_shared<ManualClock>()), scope_(world_) {
        RegisterFxTypes();
        RegisterSerialTypes();
    }
    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

TEST_F(FxTest, ParticlesAreEmittedLiveTheirLifetimeAndFollowTheSimulationSpace) {
    const SceneLoadResult scene = LoadSceneText(world_, R"({"roots": [{"name": "Sparks", "components": [
        {"type": "ParticleSystem", "fields": {"duration": 1, "loop": false, "startLifetime": 0.5, "startSpeed": 2,
                                               "emissionRate": 10, "playOnAwake": false,
                                               "simulationSpace": "World", "useUnscaledTime": true}}]}]})",
                                                "sparks.scene.json");
    ASSERT_TRUE(scene) << scene.error;
    auto* ps = scene.roots.at(0)->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->simulationSpace, ParticleSystemSimulationSpace::World);
    EXPECT_TRUE(ps->useUnscaledTime);
    EXPECT_TRUE(ps->isStopped());
    ps->Play();
    // With scaled time the three frames below would advance the system by nothing and no particle
    // would appear.
    world_.time().SetTimeScale(0);  // paused game: an unscaled system goes on
    // Ten particles per second over 0.1 s frames gives one new particle per frame.
    for (int i = 0; i < 3; ++i) world_.RunFrame(0.1);
    EXPECT_EQ(ps->particleCount(), 3);
    // The oldest is 0.2 s old (emitted at the end of the first frame): 0.4 along +z.
    EXPECT_NEAR(ps->ParticlePosition(0).z, 0.4f, 1e-4f);
    // World space: moving the emitter leaves the particles where they are.
    ps->transform()->SetPosition({5, 0, 0});
    EXPECT_NEAR(ps->ParticlePosition(0).x, 0, 1e-4f);
    for (int i = 0; i < 7; ++i) world_.RunFrame(0.1);  // 1.0 s: emission ends, only the last 0.5 s live
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 5);
    Mesh mesh;
    // Each particle becomes a quad: five of them give 5 * 4 = 20 vertices and 5 * 6 = 30 triangle
    // indices.
    EXPECT_EQ(ps->BakeMesh(mesh), 5);
    EXPECT_EQ(mesh.vertexCount(), 20);
    EXPECT_EQ(mesh.triangles().size(), 30u);
    // The youngest particle was emitted at 1.0 s, so another 0.5 s outlasts it. IsAlive turns
    // false only now, whereas isPlaying was already false when emission ended.
    for (int i = 0; i < 5; ++i) world_.RunFrame(0.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    // Local space: the particles ride with the emitter.
    ps->simulationSpace = ParticleSystemSimulationSpace::Local;
    // The two Advance calls below add up to 1.25 s, past the 1 s duration, so the system has to
    // loop to be emitting still.
    ps->loop = true;
    ps->Play();
    // Steps this system directly without a world frame. At 10 per second, 0.25 s makes two whole
    // particles and the half left over shows nothing yet.
    ps->Advance(0.25f);
    ASSERT_EQ(ps->particleCount(), 2);
    const Vector3 before = ps->ParticlePosition(0);
    ps->transform()->SetPosition({5, 3, 0});
    EXPECT_NEAR(ps->ParticlePosition(0).y - before.y, 3, 1e-4f);
    ps->maxParticles = 3;
    // Without the cap, a lifetime of 0.5 s at 10 per second would leave about five alive.
    ps->Advance(1.0f);
    EXPECT_EQ(ps->particleCount(), 3) << "capped by maxParticles";
}

TEST_F(FxTest, VideosRenderIntoTheirTextureAndReportTheEnd) {
    auto* video = world_.CreateObject("Screen")->AddComponent<VideoPlayer>();
    // Playing without a clip only logs and leaves the player stopped, so a later Play with a clip
    // works normally.
    video->Play();
    EXPECT_TRUE(log_->Contains("no clip to play"));
    EXPECT_FALSE(video->isPlaying());
    // One second long at 10 pictures per second, so each 0.1 s frame moves on by one picture.
    video->clip = {"intro", 1.0f, 10.0f};
    video->targetTexture = std::make_shared<RenderTexture>(64, 64, 0);
    int ends = 0;
    video->AddLoopPointReached([&](VideoPlayer&) { ++ends; });
    video->Play();
    world_.time().SetTimeScale(0.5f);  // videos keep their own pace
    for (int i = 0; i < 5; ++i) world_.RunFrame(0.1);
    // Five frames of 0.1 s; had the time scale of 0.5 applied, this would read 0.25.
    EXPECT_NEAR(video->time(), 0.5, 1e-6);
    EXPECT_EQ(video->frame(), 5);
    EXPECT_EQ(video->framesRendered(), 5);
    // Brings the total to 1.1 s, past the end. The callback fires once and the time is held at the
    // clip length instead of running on.
    for (int i = 0; i < 6; ++i) world_.RunFrame(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(video->isPlaying());
    EXPECT_NEAR(video->time(), 1.0, 1e-6) << "stops on its last picture";

    video->isLooping = true;
    video->Play();  // from the start again
    video->Advance(2.5f);
    // The count was already 1 from the first playback, so this single Advance adds one callback
    // even though 2.5 s passes the end of the 1 s clip twice. The time left is 2.5 - 2 = 0.5.
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_NEAR(video->time(), 0.5, 1e-6);
}

TEST_F(FxTest, ScriptsPlayVideosAndReadParticles) {
    LuaEnv env;
    // The script's objects end up in the fixture's world, which is why world_.RunFrame drives them
    // below. The global check function keeps the chunk's locals alive as upvalues, so a second
    // DoString can read them after the first has finished.
    LuaResult r = env.DoString(R"(
        local go = native.SceneObject.Create("Fx")
        local video = go:AddComponent("VideoPlayer")
        local clip = native.VideoClip()
        clip.length = 0.5
        video.clip = clip
        local ended = 0
        video:AddLoopPointReached(function(player) ended = ended + 1 end)
        video:Play()
        local ps = go:AddComponent("ParticleSystem")
        ps:Emit(4)
        _G.check = function() return ended, video.isPlaying, ps.particleCount end
        return ps.isPlaying
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.values.at(0).AsBool()) << "playOnAwake";
    // 0.6 s outlasts the 0.5 s clip, so the player has ended once and stopped by the time check is
    // called.
    for (int i = 0; i < 6; ++i) world_.RunFrame(0.1);
    LuaResult after = env.DoString("return check()");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.values.at(0).AsInteger(), 1);
    EXPECT_FALSE(after.values.at(1).AsBool());
    EXPECT_EQ(after.values.at(2).AsInteger(), 10) << "4 emitted by hand + 10/s for 0.6 s";
}

}  // namespace
}  // namespace tessary
