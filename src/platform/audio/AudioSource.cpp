/*
 * Keeps the play state of a sound source without producing sound. Calls from code and scripts move
 * state_ between stopped, playing and paused, while Update feeds unscaled frame time to Advance,
 * which moves time_ and ends or wraps the clip. Every way of stopping ends in Halt, which resets
 * state and position together. The call counters change only in the public calls, so internal
 * stops leave stopCount_ alone.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/assetpkg/AssetObject.h"
#include "platform/audio/AudioMixer.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {

// Halts even when the same clip is assigned again, and does not count as a Stop call.
void AudioSource::SetClip(std::shared_ptr<AudioClipAsset> clip) {
    clip_ = std::move(clip);
    Halt();
}

void AudioSource::SetVolume(float volume) {
    // NaN has to be caught first: its comparisons are all false, so std::clamp would let it
    // through.
    if (std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch) {
    if (std::isnan(pitch)) return;
    pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioSource::SetTime(float seconds) {
    if (std::isnan(seconds)) return;
    // Without a clip the range is [0, 0], so any position becomes 0. The play state is left as it
    // is.
    const double length = clip_ ? clip_->Length() : 0.0;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
}

// Restarts from 0 also when the source is already playing or paused; resuming at the kept position
// is UnPause's job.
void AudioSource::Play() {
    ++playCount_;
    if (!clip_) return;
    state_ = State::Playing;
    time_ = 0.0;
}

void AudioSource::Stop() {
    ++stopCount_;
    Halt();
}

void AudioSource::Pause() {
    ++pauseCount_;
    // time_ is kept, so UnPause continues from the same place. From any other state only the
    // counter changes.
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
    ++unPauseCount_;
    if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClipAsset> clip, float volumeScale) {
    if (!clip) {
        Log::Error("PlayOneShot was called with a null AudioClip.");
        return;
    }
    ++oneShotCount_;
    lastOneShotClip_ = std::move(clip);
    // Stored as given, without the clamping that SetVolume applies.
    lastOneShotVolumeScale_ = volumeScale;
}

void AudioSource::Advance(double seconds) {
    // Written as !(seconds > 0.0) so that NaN is rejected along with zero and negative steps.
    if (state_ != State::Playing || !clip_ || !(seconds > 0.0)) return;
    const double length = clip_->Length();
    // A negative pitch still moves forward, at the speed of its absolute value.
    time_ += seconds * std::fabs(pitch_);
    if (time_ < length) return;
    // Reaching the end exactly counts as the end. With length 2, time 1.5, pitch 2 and a step of
    // 0.5, time becomes 2.5 and wraps to 0.5. The length test avoids fmod by zero, which gives
    // NaN, so a looping clip of zero length stops.
    if (loop_ && length > 0.0) {
        time_ = std::fmod(time_, length);
    } else {
        Halt();
    }
}

void AudioSource::Halt() {
    state_ = State::Stopped;
    time_ = 0.0;
}

void AudioSource::OnEnable() {
    // Goes through Play, so an automatic start is included in playCount_.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::Update() { Advance(world()->time().unscaledDeltaTime()); }

void AudioSource::OnDisable() { Halt(); }

// ---- reflection
void AudioSource::Reflect(ClassBuilder<AudioSource>& c) {
    // Settings are saved and copied by Instantiate; the clip and the routing are copied only.
    constexpr std::uint32_t kSetting = kUsageScript | kUsageSave | kUsageClone;
    constexpr std::uint32_t kCloned = kUsageScript | kUsageClone;
    c.Doc("A sound source (state only): clip, settings, play state and mixer routing.");
    c.Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Usage(kCloned)
        .Doc("assigning a clip stops the source");
    c.Property("loop", &AudioSource::loop, &AudioSource::SetLoop).Usage(kSetting);
    c.Property("volume", &AudioSource::volume, &AudioSource::SetVolume).Usage(kSetting).Doc("0..1, clamped");
    c.Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch).Usage(kSetting).Doc("-3..3, clamped");
    c.Property("mute", &AudioSource::mute, &AudioSource::SetMute).Usage(kSetting);
    c.Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake).Usage(kSetting);
    c.Property("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup,
               &AudioSource::SetOutputAudioMixerGroup)
        .Usage(kCloned);
    c.Property("isPlaying", &AudioSource::isPlaying);
    c.Property("time", &AudioSource::time, &AudioSource::SetTime).Doc("seconds into the clip");
    c.Method("Play", &AudioSource::Play);
    c.Method("Stop", &AudioSource::Stop);
    c.Method("Pause", &AudioSource::Pause);
    c.Method("UnPause", &AudioSource::UnPause);
    // Registered in two forms because a member function pointer does not carry the default
    // volumeScale; the one-argument form supplies it.
    c.Method(
         "PlayOneShot",
         +[](AudioSource& s, std::shared_ptr<AudioClipAsset> clip) { s.PlayOneShot(std::move(clip)); })
        .Args({"clip"});
    c.Method("PlayOneShot", &AudioSource::PlayOneShot).Args({"clip", "volumeScale"});
}

}  // namespace tessary
