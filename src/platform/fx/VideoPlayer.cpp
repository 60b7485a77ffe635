/*
 * Keeps a playback clock for a clip; no pictures are decoded here. Update feeds unscaled frame
 * time to Advance, which moves the clock, wraps or stops it at the end, calls the end handlers and
 * then counts a changed picture if there is a target texture. The picture number is derived from
 * the clock, so seeking needs no other update.
 */
#include "platform/fx/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/World.h"

namespace tessary {

void VideoPlayer::Play() {
    if (!(clip.length > 0.0f)) {
        Log::Warning(Format("VideoPlayer '{0}': no clip to play", name()));
        return;
    }
    // A clip that ran to its end starts over, while a paused one continues where it was.
    if (!playing_ && time_ >= clip.length) time_ = 0.0;
    playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0.0;
    // No picture has number -1, so the next Advance counts its picture as new even if it is the
    // same one. The rendered total is kept.
    lastFrame_ = -1;
}

void VideoPlayer::SetTime(double seconds) {
    // clamp would let NaN through, and the clock would never recover from it.
    if (!std::isfinite(seconds)) return;
    time_ = std::clamp(seconds, 0.0, static_cast<double>(std::max(0.0f, clip.length)));
}

long long VideoPlayer::frame() const {
    // For example, 1.5 seconds at 30 pictures per second is picture 45.
    return static_cast<long long>(std::floor(time_ * std::max(0.0f, clip.frameRate)));
}

int VideoPlayer::AddLoopPointReached(std::function<void(VideoPlayer&)> handler) {
    // Ids start at 1 and are not reused, so removing an old id cannot hit a newer handler.
    const int id = nextId_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

int VideoPlayer::AddLoopPointReachedLua(LuaFunction fn) {
    return AddLoopPointReached([fn = std::move(fn)](VideoPlayer& player) { fn.Call(&player); });
}

void VideoPlayer::RemoveLoopPointReached(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; }),
                    handlers_.end());
}

void VideoPlayer::ReachEnd() {
    // Iterates over a copy, so handlers may add or remove handlers. One added now waits for the
    // next end, and one removed now still runs this time.
    const auto handlers = handlers_;
    for (const auto& h : handlers)
        if (h.second) h.second(*this);
}

void VideoPlayer::Advance(float seconds) {
    if (!playing_ || !(seconds > 0.0f) || !(clip.length > 0.0f)) return;
    time_ += static_cast<double>(seconds) * std::max(0.0f, playbackSpeed);
    if (time_ >= clip.length) {
        if (isLooping) {
            // The overshoot is kept: length 2, time 1.75 and a step of 0.5 give 0.25. A step
            // spanning several lengths still reports the end once.
            time_ = std::fmod(time_, static_cast<double>(clip.length));
        } else {
            time_ = clip.length;
            playing_ = false;
        }
        // Clock and play flag are settled first, so a handler can call Play, Stop or SetTime and
        // have it last.
        ReachEnd();
    }
    const long long shown = frame();
    // A step that skips several pictures counts as one. lastFrame_ is updated without a texture
    // too, so one attached later counts from the next change.
    if (targetTexture && shown != lastFrame_) ++rendered_;
    lastFrame_ = shown;
}

void VideoPlayer::OnEnable() {
    if (playOnAwake && clip.length > 0.0f) Play();
}

// The position is kept, but enabling again resumes only with playOnAwake; otherwise Play must be
// called.
void VideoPlayer::OnDisable() { playing_ = false; }

void VideoPlayer::Update() { Advance(static_cast<float>(world()->time().unscaledDeltaTime())); }

void VideoClip::Reflect(ClassBuilder<VideoClip>& c) {
    c.ValueType().Doc("A video clip's facts: name, length in seconds, pictures per second.");
    c.Constructor<>();
    c.Field("name", &VideoClip::name);
    c.Field("length", &VideoClip::length);
    c.Field("frameRate", &VideoClip::frameRate);
}

void VideoPlayer::Reflect(ClassBuilder<VideoPlayer>& c) {
    c.Doc("Plays a video clip into a render texture (state model) and reports its end.");
    c.Field("clip", &VideoPlayer::clip);
    c.Field("isLooping", &VideoPlayer::isLooping);
    c.Field("playOnAwake", &VideoPlayer::playOnAwake);
    c.Field("playbackSpeed", &VideoPlayer::playbackSpeed);
    c.Field("targetTexture", &VideoPlayer::targetTexture, kUsageScript | kUsageClone);
    c.Method("Play", &VideoPlayer::Play);
    c.Method("Pause", &VideoPlayer::Pause);
    c.Method("Stop", &VideoPlayer::Stop);
    c.Property("isPlaying", &VideoPlayer::isPlaying);
    c.Property("time", &VideoPlayer::time, &VideoPlayer::SetTime);
    c.Property("frame", &VideoPlayer::frame);
    c.Property("framesRendered", &VideoPlayer::framesRendered);
    c.Method("AddLoopPointReached", &VideoPlayer::AddLoopPointReachedLua)
        .Args({"handler"})
        .Doc("handler(player) at the clip's end; returns an id");
    c.Method("RemoveLoopPointReached", &VideoPlayer::RemoveLoopPointReached).Args({"id"});
}

}  // namespace tessary
