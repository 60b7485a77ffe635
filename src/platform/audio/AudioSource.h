#pragma once
// AudioSource: a sound source as a state record. Nothing is heard; what a real source would do is
// kept exactly so that game code and tests can read it: the clip, its settings, the play state and
// position, the mixer group it routes into, and counts of the calls made on it.
//
// Play state:
//
//            Play (with a clip)            Pause
//   stopped ───────────────────► playing ───────► paused
//      ▲  ◄─── Stop, clip end, ────┘ ▲  ◄─ UnPause ──┘
//      │       new clip, disable     └── Play (restarts at 0)
//      └────────── Stop, new clip, disable ───────────┘
//
// While playing, `time` advances every frame by the unscaled frame time × |pitch| (sound does not
// follow the time scale); at the clip's end a looping source wraps around, another stops (time 0).
// Play without a clip is counted but leaves the source stopped. Assigning a clip stops the source.
// When the source is enabled (on its object becoming active too) with playOnAwake and a clip, it
// plays; disabling it stops it. PlayOneShot does not change the play state: it counts the call and
// remembers the clip and volume scale of the latest one.
//
// Settings: volume is clamped to [0, 1], pitch to [-3, 3], time to [0, clip length]; a NaN value is
// ignored. Scene files set loop, volume, pitch, mute and playOnAwake; the clip and the mixer group
// are shared objects that code and scripts assign.
#include <cstdint>
#include <memory>

#include "platform/scene/Behaviour.h"

namespace tessary {

class AudioClipAsset;
class AudioMixerGroup;
template <class T>
class ClassBuilder;

class AudioSource : public Behaviour {
    TESSARY_COMPONENT(AudioSource, Behaviour)

public:
    static constexpr float kMinPitch = -3.0f;
    static constexpr float kMaxPitch = 3.0f;

    AudioSource() = default;

    const std::shared_ptr<AudioClipAsset>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClipAsset> clip);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float volume() const { return volume_; }
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return output_; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { output_ = std::move(group); }

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // A null clip logs "PlayOneShot was called with a null AudioClip." and is not counted.
    void PlayOneShot(std::shared_ptr<AudioClipAsset> clip, float volumeScale = 1.0f);

    // Calls made on this source (Play counts calls without a clip too).
    std::int64_t playCount() const { return playCount_; }
    std::int64_t stopCount() const { return stopCount_; }
    std::int64_t pauseCount() const { return pauseCount_; }
    std::int64_t unPauseCount() const { return unPauseCount_; }
    std::int64_t oneShotCount() const { return oneShotCount_; }
    const std::shared_ptr<AudioClipAsset>& lastOneShotClip() const { return lastOneShotClip_; }
    float lastOneShotVolumeScale() const { return lastOneShotVolumeScale_; }

    // Advances the play position by `seconds` of unscaled time, as one frame does.
    void Advance(double seconds);

    static void Reflect(ClassBuilder<AudioSource>& c);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    void Halt();

    std::shared_ptr<AudioClipAsset> clip_;
    std::shared_ptr<AudioMixerGroup> output_;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool mute_ = false;
    bool playOnAwake_ = true;

    State state_ = State::Stopped;
    double time_ = 0.0;

    std::int64_t playCount_ = 0;
    std::int64_t stopCount_ = 0;
    std::int64_t pauseCount_ = 0;
    std::int64_t unPauseCount_ = 0;
    std::int64_t oneShotCount_ = 0;
    std::shared_ptr<AudioClipAsset> lastOneShotClip_;
    float lastOneShotVolumeScale_ = 0.0f;
};

}  // namespace tessary
