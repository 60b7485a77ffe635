#pragma once
// HorseRaceLamp: the announcement lamp. A one-line strip (_maskRect) scrolls queued texts from right
// to left, one after another, and hides itself when the queue runs empty.
//
//   NONE --StartMsg(text)--> WAITING --0.1 s--> SHOWING --text left the strip--> WAITING (next) | NONE
//
// The canvas group shows the cached alpha while IsShow is true and 0 otherwise, so a hidden lamp
// still works through its queue. A speed that is not positive would leave a text on the strip for
// ever: such a text counts as gone at once. Main thread only (per-frame Update).
#include <deque>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class CanvasGroup;
class RectTransform;
class Text;

class HorseRaceLamp : public Behaviour {
    TESSARY_COMPONENT(HorseRaceLamp, Behaviour)

public:
    enum class DisplayStatus { NONE = 0, WAITING = 1, SHOWING = 2 };
    static constexpr double kScrollDelay = 0.1;

    static void Reflect(ClassBuilder<HorseRaceLamp>& c);

    void StartMsg(const std::string& text);
    // Accepted and ignored: urgent texts use the ordinary queue's rules.
    void StartImmediateMsg(const std::string& text);
    void HideHorsrRaceLamp();
    void SetCanvasGroup(float alpha);
    bool IsShow() const { return _isShow; }
    void SetIsShow(bool show);

    DisplayStatus status() const { return _showing; }
    const std::deque<std::string>& queue() const { return _msg; }

    Handle<CanvasGroup> _canvasGroup;
    Handle<RectTransform> _maskRect;
    Handle<RectTransform> _contentRect;
    Handle<Text> _contentText;
    float _scrollSpeed = 50.0f;
    std::deque<std::string> _msg;
    Vector2 _textAnchorPosition;
    float _maxDistance = 0.0f;
    DisplayStatus _showing = DisplayStatus::NONE;
    int MESSAGE_MAX_COUNT = 100;
    float _cacheGroupAlpha = 0.0f;
    bool HasFinish = true;
    bool _isShow = false;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowNext();
    void StartScroll();
    void Hide();
    void ApplyAlpha();
    void SetContent(const std::string& text, Vector2 position);
    Text* ContentText();

    double scrollAt_ = 0.0;  // scaled time at which a WAITING text starts to scroll
};

}  // namespace tessary
