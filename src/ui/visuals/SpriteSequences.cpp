/*
 * Three components step through a list of pictures, each with its own clock. ImageBanner adds up
 * frame times and derives the picture from the total, while the other two compare the game time
 * with a stored moment and move on by one. All of them draw through the free function Show, which
 * does nothing when the image is gone. Their set-up step (Start or OnEnable) finds the image and
 * resets the clock before Update relies on either.
 */
#include "ui/visuals/SpriteSequences.h"

#include <cmath>
#include <limits>

#include "platform/random/Random.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

double Now(const Behaviour& b) { return b.world()->time().time(); }

// A null sprite is still passed on to the image, but the size is then left as it was, since there
// is no picture to take it from.
void Show(Image* image, const std::shared_ptr<Sprite>& sprite, bool nativeSize) {
    if (!image) return;
    image->SetSprite(sprite);
    if (nativeSize && sprite) image->SetNativeSize();
}

Handle<Image> OwnImage(const Behaviour& b) { return Handle<Image>(b.sceneObject()->GetComponent<Image>()); }

}  // namespace

// ---- ImageBanner
void ImageBanner::Start() {
    // An image assigned beforehand is kept; the node's own is only the fallback.
    if (!_image) _image = OwnImage(*this);
    // _isStart is not touched: a banner already started plays from zero, any other just shows its
    // first picture and waits.
    _time = 0.0f;
    currentIndex = 0;
    if (!sprites.empty()) Show(_image.TryGet(), sprites[0], false);
}

void ImageBanner::Update() {
    if (!_isStart || secondOfFrames <= 0) return;
    // The index comes from the time before this frame's delta is added, so the first update shows
    // picture 0. At 30 per second a _time of 0.05 gives floor(1.5) = 1, and a slow frame may skip
    // pictures.
    currentIndex = static_cast<int>(std::floor(_time * static_cast<float>(secondOfFrames)));
    // An empty list fails this test at once, so the first started update goes straight to the end
    // action.
    if (currentIndex < static_cast<int>(sprites.size())) {
        Show(_image.TryGet(), sprites[static_cast<std::size_t>(currentIndex)], true);
        _time += static_cast<float>(world()->time().deltaTime());
    } else {
        // Cleared before the call, so an action that starts the banner again is not overruled.
        // _time keeps its value, so a replay also needs Start or a _time of 0.
        _isStart = false;
        _completeAction.Call();
    }
}

// Works whether or not the banner is playing, and the action is kept, so calling this after a
// normal end runs it a second time.
void ImageBanner::OnFinish() {
    _isStart = false;
    _completeAction.Call();
}

// ---- UguiSequenceFrame
void UguiSequenceFrame::OnEnable() {
    _currentIndex = 0;
    // 30 pictures per second give a wait of about 0.033 s. A rate of zero or less gives infinity,
    // which the elapsed time never reaches. The wait is worked out only here, so a changed rate
    // counts from the next enable.
    _waitDuration = _frameCount > 0 ? 1.0f / static_cast<float>(_frameCount) : std::numeric_limits<float>::infinity();
    _currentTime = static_cast<float>(Now(*this));
    _image = OwnImage(*this);
}

void UguiSequenceFrame::Update() {
    if (_allSprites.empty()) return;
    const float now = static_cast<float>(Now(*this));
    if (now - _currentTime < _waitDuration) return;
    _currentTime = now;
    // The remainder wraps the end to the start: with 3 pictures, 2 becomes 3 % 3 = 0. OnEnable
    // shows nothing itself, so with several pictures the first one drawn by stepping is picture 1.
    _currentIndex = (_currentIndex + 1) % static_cast<int>(_allSprites.size());
    Show(_image.TryGet(), _allSprites[static_cast<std::size_t>(_currentIndex)], false);
}

void UguiSequenceFrame::SetFirstFrame() {
    if (_allSprites.empty() || !_allSprites[0]) return;
    if (!_image) _image = OwnImage(*this);
    Show(_image.TryGet(), _allSprites[0], true);
}

// ---- ChangeSprite
void ChangeSprite::Start() {
    m_image = OwnImage(*this);
    const int count = static_cast<int>(sprites.size());
    framIndex = isRandomFirst && count > 0 ? Random::Default().Range(0, count) : 0;
    Show();
    changeTime = frame > 0 ? 1.0f / static_cast<float>(frame) : std::numeric_limits<float>::infinity();
    // Holds the moment of the next step, whereas _currentTime in UguiSequenceFrame holds that of
    // the last one.
    currentTime = static_cast<float>(Now(*this)) + changeTime;
    started_ = true;
}

void ChangeSprite::Update() {
    // Before Start, currentTime is still 0 and would allow a step at once.
    if (!started_ || sprites.empty() || frame <= 0) return;
    const float now = static_cast<float>(Now(*this));
    if (now < currentTime) return;
    currentTime = now + changeTime;
    ++framIndex;
    Show();
}

void ChangeSprite::Show() {
    if (sprites.empty()) return;
    const int count = static_cast<int>(sprites.size());
    // framIndex is never wrapped when it is stored and may be negative, so the count is added
    // before the second remainder: with 4 pictures, -1 gives (-1 + 4) % 4 = 3, and 9 gives 1.
    const int index = ((framIndex % count) + count) % count;
    ::tessary::Show(m_image.TryGet(), sprites[static_cast<std::size_t>(index)], false);
}

// ---- reflection
void ImageBanner::Reflect(ClassBuilder<ImageBanner>& c) {
    c.Doc("Plays a picture sequence once on an image and reports its end.");
    c.Field("sprites", &ImageBanner::sprites).Doc("the pictures, in order");
    c.Field("_image", &ImageBanner::_image).Doc("the image shown on (default: the node's)");
    c.Field("_isStart", &ImageBanner::_isStart, kUsageScript);
    c.Field("_time", &ImageBanner::_time, kUsageScript).Doc("seconds played");
    c.Field("currentIndex", &ImageBanner::currentIndex, kUsageScript);
    c.Field("secondOfFrames", &ImageBanner::secondOfFrames).Doc("pictures per second");
    c.Field("_completeAction", &ImageBanner::_completeAction, kUsageScript);
    c.Method("SetFinishEvent", &ImageBanner::SetFinishEvent).Args({"complete"});
    c.Method("SetStatus", &ImageBanner::SetStatus).Args({"start"}).Doc("start or pause");
    c.Method("OnFinish", &ImageBanner::OnFinish).Doc("stop and report the end");
    c.Method("Start", &ImageBanner::Start).Doc("the first-frame step");
    c.Method("Update", &ImageBanner::Update).Doc("the per-frame step");
}

void UguiSequenceFrame::Reflect(ClassBuilder<UguiSequenceFrame>& c) {
    c.Doc("Loops a picture sequence on its node's image.");
    c.Field("_allSprites", &UguiSequenceFrame::_allSprites).Doc("the pictures, in order");
    c.Field("_frameCount", &UguiSequenceFrame::_frameCount).Doc("pictures per second");
    c.Field("_currentIndex", &UguiSequenceFrame::_currentIndex, kUsageScript);
    c.Method("SetFirstFrame", &UguiSequenceFrame::SetFirstFrame);
}

void ChangeSprite::Reflect(ClassBuilder<ChangeSprite>& c) {
    c.Doc("Cycles pictures on its node's image at a low rate.");
    c.Field("frame", &ChangeSprite::frame).Doc("pictures per second");
    c.Field("sprites", &ChangeSprite::sprites);
    c.Field("isRandomFirst", &ChangeSprite::isRandomFirst).Doc("start from a random picture");
    c.Field("framIndex", &ChangeSprite::framIndex, kUsageScript);
}

}  // namespace tessary
