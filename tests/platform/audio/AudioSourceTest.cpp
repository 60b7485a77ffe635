// [audio] sound sources: play state and position, setting clamps, enable/disable, calls counted,
// scene files and copies, and the script view of sources and mixers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/assetpkg/AssetObject.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/SerialTypes.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// A 2-second clip (state only: no encoded bytes are needed).
std::shared_ptr<AudioClipAsset> Clip(double seconds = 2.0) {
    // At a rate of 1000 a length of 2.0 seconds becomes 2000 samples. The cast drops any fraction,
    // so lengths finer than a millisecond are cut.
    return std::make_shared<AudioClipAsset>(1, 1000, static_cast<uint64_t>(seconds * 1000), std::string());
}

class AudioSourceTest : public ::testing::Test {
protected:
    // Runs for each test, so the registration has to tolerate being repeated within one process.
    // It is done before a test can create a source or name the type in a scene or script.
    AudioSourceTest() : world_(std::make_shared<ManualClock>()), scope_(world_) { RegisterAudioClasses(); }

    // The object is inactive while the component is added, because playOnAwake is true by default
    // and takes effect when the source becomes enabled. Setting the flag after activation would be
    // too late to influence the start.
    AudioSource* NewSource(bool playOnAwake = false) {
        SceneObject* go = world_.CreateObject("Speaker");
        go->SetActive(false);
        auto* source = go->AddComponent<AudioSource>();
        source->SetPlayOnAwake(playOnAwake);
        go->SetActive(true);
        return source;
    }

    // The order of these members matters: the log capture is built first and destroyed last, so it
    // covers the whole life of the world, and the scope ends before the world it refers to.
    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

TEST_F(AudioSourceTest, PlayPauseStopFollowTheStateMachineAndCountCalls) {
    AudioSource* s = NewSource();
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // no clip: counted, stays stopped
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playCount(), 1);

    s->SetClip(Clip());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // Advance moves the position directly, without a frame, so the state machine is tested apart
    // from the world's clock.
    s->Advance(0.5);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    s->Advance(1.0);  // paused: no progress
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->UnPause();  // not paused: nothing changes
    s->Play();     // restarts
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->Advance(0.25);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->Pause();  // stopped: stays stopped
    EXPECT_FALSE(s->isPaused());
    // The counters count calls, not changes of state. Play was called without a clip, then to
    // start, then to restart: 3. Pause counts once while playing and once while stopped, and
    // UnPause once while paused and once while already playing.
    EXPECT_EQ(s->playCount(), 3);
    EXPECT_EQ(s->pauseCount(), 2);
    EXPECT_EQ(s->unPauseCount(), 2);
    EXPECT_EQ(s->stopCount(), 1);

    s->Play();
    s->SetClip(Clip(3.0));  // a new clip stops the source
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, FramesAdvanceByUnscaledTimeAndPitchThenLoopOrStop) {
    AudioSource* s = NewSource();
    s->SetClip(Clip(1.0));
    s->SetPitch(-2.0f);  // the position moves by |pitch|
    // With a time scale of 0, scaled time would stand still, so any progress below must come from
    // unscaled time.
    world_.time().SetTimeScale(0.0);
    s->Play();
    world_.RunFrame(0.1);  // a time scale of 0 does not hold sound back
    EXPECT_NEAR(s->time(), 0.2, 1e-6);
    // The first frame moved the position by 0.1 x 2 = 0.2, and this one adds 0.3 x 2 = 0.6, giving
    // 0.8. The next adds 0.4 and would reach 1.2, beyond the clip's 1.0 seconds.
    world_.RunFrame(0.3);
    EXPECT_NEAR(s->time(), 0.8, 1e-6);
    world_.RunFrame(0.2);  // reaches the end: a one-shot play stops at 0
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    s->SetLoop(true);
    s->SetPitch(1.0f);
    s->Play();
    // A looping position wraps and keeps the remainder: 1.5 seconds into a 1 second clip leaves
    // 0.5, not 0.
    for (int i = 0; i < 5; ++i) world_.RunFrame(0.3);  // 1.5 s into a 1 s clip
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5, 1e-6);

    s->SetClip(Clip(0.0));  // an empty looping clip cannot play on
    s->Play();
    world_.RunFrame(0.1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SettingsAreClampedAndNaNIsIgnored) {
    AudioSource* s = NewSource();
    // One input feeds both setters because their ranges differ: volume is held to 0..1 and pitch
    // to -3..3. So 7 becomes 1 and 3, while -1 becomes 0 and stays -1.
    const struct {
        float in, volume, pitch;
    } cases[] = {{0.25f, 0.25f, 0.25f}, {-1.0f, 0.0f, -1.0f}, {7.0f, 1.0f, 3.0f}, {-7.0f, 0.0f, -3.0f}};
    for (const auto& c : cases) {
        s->SetVolume(c.in);
        s->SetPitch(c.in);
        EXPECT_FLOAT_EQ(s->volume(), c.volume) << c.in;
        EXPECT_FLOAT_EQ(s->pitch(), c.pitch) << c.in;
    }
    s->SetVolume(0.5f);
    s->SetVolume(std::nanf(""));
    s->SetPitch(std::nanf(""));
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    // -3 is what the last row of the table left behind, so the NaN changed nothing.
    EXPECT_FLOAT_EQ(s->pitch(), -3.0f);

    s->SetTime(1.0f);  // no clip: nowhere to seek
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->SetClip(Clip(2.0));
    // The upper limit is the clip's length, and the end itself is a legal position: 5.0 becomes
    // 2.0.
    s->SetTime(5.0f);
    EXPECT_FLOAT_EQ(s->time(), 2.0f);
    s->SetTime(-1.0f);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
    // Built by hand because NewSource always sets playOnAwake, which would hide the default being
    // checked.
    SceneObject* go = world_.CreateObject("Speaker");
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    EXPECT_TRUE(s->playOnAwake());  // the default
    s->SetClip(Clip());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->SetPlayOnAwake(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
    // The automatic start counts as one Play. Enabling the source again with the flag off added
    // none.
    EXPECT_EQ(s->playCount(), 1);
    s->Play();
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());

    AudioSource* silent = NewSource(true);  // playOnAwake without a clip does nothing
    EXPECT_EQ(silent->playCount(), 0);
}

TEST_F(AudioSourceTest, PlayOneShotIsCountedWithoutChangingThePlayState) {
    AudioSource* s = NewSource();
    auto clip = Clip();
    s->PlayOneShot(clip, 0.3f);
    s->PlayOneShot(clip);
    EXPECT_EQ(s->oneShotCount(), 2);
    EXPECT_EQ(s->lastOneShotClip(), clip);
    // The second call gave no scale, so the default of 1 replaced the 0.3 of the first.
    EXPECT_FLOAT_EQ(s->lastOneShotVolumeScale(), 1.0f);
    EXPECT_FALSE(s->isPlaying());
    // A null clip is reported in the log and not counted.
    s->PlayOneShot(nullptr);
    EXPECT_EQ(s->oneShotCount(), 2);
    EXPECT_TRUE(log_->Contains(LogLevel::Error, "PlayOneShot was called with a null AudioClip."));
}

TEST_F(AudioSourceTest, SceneFilesSetTheSettingsAndCopiesKeepThemButNotThePlayState) {
    RegisterSerialTypes();
    const SceneLoadResult scene = LoadSceneText(world_, R"({"roots": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"loop": true, "volume": 0.4, "pitch": 1.5, "mute": true,
                                           "playOnAwake": false}}]}]})",
                                                "speaker.scene.json");
    ASSERT_TRUE(scene) << scene.error;
    auto* s = scene.roots.at(0)->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->volume(), 0.4f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
    EXPECT_TRUE(s->mute());
    EXPECT_FALSE(s->playOnAwake());

    const SceneLoadResult clamped = LoadSceneText(
        world_, R"({"roots": [{"components": [{"type": "AudioSource", "fields": {"volume": 3}}]}]})",
        "x.json");
    ASSERT_TRUE(clamped) << clamped.error;
    // Loaded values obey the same limit as SetVolume: 3 in the file becomes 1.
    EXPECT_FLOAT_EQ(clamped.roots.at(0)->GetComponent<AudioSource>()->volume(), 1.0f);

    auto mixer = AudioMixer::Create("M");
    s->SetClip(Clip());
    s->SetOutputAudioMixerGroup(mixer->masterGroup());
    // Gives the original a play state that differs from a new source (playing, at 0.5 seconds, one
    // Play counted). Otherwise the zeros expected of the copy would prove nothing.
    s->Play();
    s->Advance(0.5);
    SceneObject* copy = world_.Instantiate(*s->sceneObject());
    auto* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    // Compares pointers: the copy shares the clip and the mixer group and does not duplicate them.
    EXPECT_EQ(c->clip(), s->clip());
    EXPECT_EQ(c->outputAudioMixerGroup(), mixer->masterGroup());
    EXPECT_TRUE(c->loop());
    EXPECT_FLOAT_EQ(c->volume(), 0.4f);
    EXPECT_FLOAT_EQ(c->pitch(), 1.5f);
    EXPECT_TRUE(c->mute());
    // playOnAwake was loaded as false, so the copy has no reason to start by itself.
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FLOAT_EQ(c->time(), 0.0f);
    EXPECT_EQ(c->playCount(), 0);
}

TEST_F(AudioSourceTest, ScriptsDriveSourcesAndRouteThemIntoMixerGroups) {
    LuaEnv env;
    SceneObject* go = world_.CreateObject("Speaker");
    auto mixer = AudioMixer::Create("Game");
    mixer->AddGroup(*mixer->masterGroup(), "Bgm");
    ASSERT_TRUE(env.SetGlobal("go", go));
    ASSERT_TRUE(env.SetGlobal("mixer", mixer));
    ASSERT_TRUE(env.SetGlobal("clip", Clip(4.0)));
    // Lua lists start at 1, so groups[1] is Master and groups[2] is Master/Bgm. The object is
    // active when the component is added, but the source has no clip at that moment, so
    // playOnAwake starts nothing before the script turns it off.
    LuaResult r = env.DoString(R"(
        local s = go:AddComponent("AudioSource")
        s.playOnAwake = false
        s.clip = clip
        s.volume = 2
        s.loop = true
        s:Play()
        local groups = mixer:FindMatchingGroups("Master")
        s.outputAudioMixerGroup = groups[2]
        s:PlayOneShot(clip, 0.5)
        return string.format("%d %s %.1f %s %s %s %.0f", #groups, groups[2].path, s.volume, tostring(s.isPlaying),
                             s.outputAudioMixerGroup.audioMixer.name, s.clip.name, s.clip.length))");
    ASSERT_TRUE(r.ok) << r.error;
    // The volume of 2 reads back as 1.0. The two spaces before the 4 surround the clip's name,
    // which is empty because Clip() gives none.
    EXPECT_EQ(r.values.at(0).AsString(), "2 Master/Bgm 1.0 true Game  4");
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    // Still playing after PlayOneShot, so the one-shot did not disturb the main playback.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->outputAudioMixerGroup()->path(), "Master/Bgm");
    EXPECT_EQ(s->oneShotCount(), 1);
    EXPECT_FLOAT_EQ(s->lastOneShotVolumeScale(), 0.5f);
}

}  // namespace
}  // namespace tessary
