/*
 * Plays queued texts through a small state machine that Update advances. StartMsg fills the queue
 * and, when the lamp is idle, calls ShowNext, which places a text at the origin and sets a start
 * time. Update later calls StartScroll, moves the text left and returns to ShowNext once it is
 * gone; an empty queue ends in Hide. Absent scene objects skip only the drawing, so the states
 * still advance. The group's alpha is written in ApplyAlpha alone, from the cached alpha and the
 * show flag.
 */
#include "ui/marquee/HorseRaceLamp.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tessary {

void HorseRaceLamp::Awake() { Hide(); }

void HorseRaceLamp::OnDestroy() { _msg.clear(); }

// A text found on _contentRect is cached in _contentText, and the search runs again only when that
// handle yields nothing.
Text* HorseRaceLamp::ContentText() {
    if (Text* text = _contentText.TryGet()) return text;
    if (RectTransform* rect = _contentRect.TryGet()) {
        if (Text* text = rect->sceneObject()->GetComponent<Text>()) {
            _contentText = Handle<Text>(text);
            return text;
        }
    }
    return nullptr;
}

void HorseRaceLamp::StartMsg(const std::string& text) {
    // Only a text that joins the queue pushes out the oldest one: an empty text loses nothing.
    const std::size_t limit = MESSAGE_MAX_COUNT > 0 ? static_cast<std::size_t>(MESSAGE_MAX_COUNT) : 0;
    // The text on the strip has already left _msg and does not count towards the limit. With a
    // limit of 100 and 100 waiting, the oldest is dropped and the size stays 100; a limit of 0 or
    // less queues nothing.
    if (!text.empty() && limit > 0) {
        while (_msg.size() >= limit) _msg.pop_front();
        _msg.push_back(text);
    }
    if (_showing == DisplayStatus::NONE) ShowNext();
}

void HorseRaceLamp::StartImmediateMsg(const std::string& /*text*/) {}

void HorseRaceLamp::HideHorsrRaceLamp() {
    // Hide leaves the queue alone, so without this the next StartMsg would resume with the old
    // texts.
    _msg.clear();
    Hide();
}

void HorseRaceLamp::SetCanvasGroup(float alpha) {
    // This value lasts until the next ShowNext sets 1 or Hide sets 0.
    _cacheGroupAlpha = alpha;
    ApplyAlpha();
}

void HorseRaceLamp::SetIsShow(bool show) {
    if (show == _isShow) return;
    _isShow = show;
    ApplyAlpha();
}

void HorseRaceLamp::ApplyAlpha() {
    // _isShow starts as false, so the lamp stays at alpha 0 until SetIsShow(true), even while
    // texts scroll.
    if (CanvasGroup* group = _canvasGroup.TryGet()) group->SetAlpha(_isShow ? _cacheGroupAlpha : 0.0f);
}

void HorseRaceLamp::SetContent(const std::string& text, Vector2 position) {
    if (Text* content = ContentText()) content->SetText(text);
    // The position is kept even without a rectangle, because Update measures progress on this
    // copy.
    _textAnchorPosition = position;
    if (RectTransform* rect = _contentRect.TryGet()) rect->SetAnchoredPosition(position);
}

void HorseRaceLamp::ShowNext() {
    if (_msg.empty()) {
        Hide();
        return;
    }
    // The text is moved out first, since pop_front destroys the element.
    const std::string text = std::move(_msg.front());
    _msg.pop_front();
    SetContent(text, Vector2(0.0f, 0.0f));
    _showing = DisplayStatus::WAITING;
    _cacheGroupAlpha = 1.0f;
    ApplyAlpha();
    HasFinish = false;
    scrollAt_ = Time::time() + kScrollDelay;
}

// Fixes the travel distance for this text when the delay has passed; a later change of either
// width does not affect the running scroll.
void HorseRaceLamp::StartScroll() {
    const RectTransform* mask = _maskRect.TryGet();
    const RectTransform* content = _contentRect.TryGet();
    // The rectangles' widths (equal to their size deltas for fixed-size rectangles, and still
    // right for a strip stretched over its parent).
    _maxDistance = (mask ? mask->rect().width : 0.0f) + (content ? content->rect().width : 0.0f);
    _showing = DisplayStatus::SHOWING;
}

void HorseRaceLamp::Hide() {
    SetContent(std::string(), Vector2(0.0f, 0.0f));
    _cacheGroupAlpha = 0.0f;
    ApplyAlpha();
    _showing = DisplayStatus::NONE;
    HasFinish = true;
}

void HorseRaceLamp::Update() {
    if (_showing == DisplayStatus::WAITING) {
        // The frame that starts the scroll returns without moving the text, so the first step
        // comes one frame later.
        if (Time::time() >= scrollAt_) StartScroll();
        return;
    }
    if (_showing != DisplayStatus::SHOWING) return;
    // Checked on every scrolling frame, so setting the speed to 0 midway also drops the current
    // text. Each following text still waits out its delay before it is dropped.
    if (_scrollSpeed <= 0.0f) {
        ShowNext();
        return;
    }
    _textAnchorPosition.x -= _scrollSpeed * static_cast<float>(Time::deltaTime());
    if (RectTransform* rect = _contentRect.TryGet()) rect->SetAnchoredPosition(_textAnchorPosition);
    // A strip of 400 and a text of 200 give a distance of 600, so at 50 units per second the next
    // text comes just after 12 seconds, once x is below -600.
    if (_textAnchorPosition.x + _maxDistance < 0.0f) ShowNext();
}

void HorseRaceLamp::Reflect(ClassBuilder<HorseRaceLamp>& c) {
    c.Doc("Announcement lamp: queued texts scroll across a strip one after another.");
    c.Enum<DisplayStatus>("DisplayStatus")
        .Value("NONE", DisplayStatus::NONE)
        .Value("WAITING", DisplayStatus::WAITING)
        .Value("SHOWING", DisplayStatus::SHOWING);
    c.Field("_canvasGroup", &HorseRaceLamp::_canvasGroup).Doc("its alpha shows or hides the lamp");
    c.Field("_maskRect", &HorseRaceLamp::_maskRect).Doc("the visible strip");
    c.Field("_contentRect", &HorseRaceLamp::_contentRect).Doc("the moving text's rectangle");
    c.Field("_contentText", &HorseRaceLamp::_contentText).Doc("the text (found on _contentRect when unset)");
    c.Field("_scrollSpeed", &HorseRaceLamp::_scrollSpeed).Doc("units per second");
    c.Field("MESSAGE_MAX_COUNT", &HorseRaceLamp::MESSAGE_MAX_COUNT).Doc("queue limit");
    c.Field("_textAnchorPosition", &HorseRaceLamp::_textAnchorPosition, kUsageScript);
    c.Field("_maxDistance", &HorseRaceLamp::_maxDistance, kUsageScript);
    c.Field("_showing", &HorseRaceLamp::_showing, kUsageScript);
    c.Field("_cacheGroupAlpha", &HorseRaceLamp::_cacheGroupAlpha, kUsageScript);
    c.Field("_isShow", &HorseRaceLamp::_isShow, kUsageScript);
    // Scripts receive a copy, so changing it does not alter the queue.
    c.Property("_msg", +[](const HorseRaceLamp& l) { return std::vector<std::string>(l._msg.begin(), l._msg.end()); })
        .Doc("the waiting texts, oldest first");
    c.Method("StartMsg", &HorseRaceLamp::StartMsg).Args({"msg"});
    c.Method("StartImmediateMsg", &HorseRaceLamp::StartImmediateMsg).Args({"msg"});
    c.Method("HideHorsrRaceLamp", &HorseRaceLamp::HideHorsrRaceLamp);
    c.Method("SetCanvasGroup", &HorseRaceLamp::SetCanvasGroup).Args({"alpha"});
    c.Property("IsShow", &HorseRaceLamp::IsShow, &HorseRaceLamp::SetIsShow);
    c.Property("HasFinish", +[](const HorseRaceLamp& l) { return l.HasFinish; },
               +[](HorseRaceLamp& l, bool v) { l.HasFinish = v; });
}

}  // namespace tessary
