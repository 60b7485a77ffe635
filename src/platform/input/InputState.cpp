/*
 * Keeps the held keys, scroll and touches, and derives the one-frame down and up flags from
 * changes to the held set. BeginFrame must come before the frame's changes, since it wipes the
 * flags and scroll they produce. Touch changes look up their target through FindTouch, which sees
 * unfinished touches only.
 */
#include "platform/input/InputState.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {
namespace {

// Borrowed, never deleted here; whoever sets it must replace or clear it before that state is
// destroyed.
InputState* gCurrent = nullptr;

// Rejects None (0) and keeps codes inside the 512-slot bitsets, whose test, set and reset throw
// std::out_of_range beyond that.
bool ValidKey(KeyCode key) {
    const int code = static_cast<int>(key);
    return code > 0 && code < 512;
}

}  // namespace

void InputState::BeginFrame() {
    down_.reset();
    up_.reset();
    scrollDelta_ = Vector2::zero();
    // Finished touches must go first: the loop below would turn them back into Stationary ones.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = Vector2::zero();
    }
}

void InputState::PressKey(KeyCode key) {
    if (!ValidKey(key)) return;
    const auto code = static_cast<std::size_t>(key);
    // Tested before held_ is set, so pressing a key that is already held raises no second Down.
    if (!held_.test(code)) down_.set(code);
    held_.set(code);
}

void InputState::ReleaseKey(KeyCode key) {
    if (!ValidKey(key)) return;
    const auto code = static_cast<std::size_t>(key);
    // Releasing a key that is not held raises no Up.
    if (held_.test(code)) up_.set(code);
    held_.reset(code);
}

Touch* InputState::FindTouch(int fingerId) {
    for (Touch& touch : touches_) {
        // A finished touch stays listed until the next BeginFrame, so the same finger id can begin
        // again meanwhile as a second entry.
        if (touch.fingerId == fingerId && touch.phase != TouchPhase::Ended &&
            touch.phase != TouchPhase::Canceled) {
            return &touch;
        }
    }
    return nullptr;
}

void InputState::BeginTouch(int fingerId, const Vector2& position) {
    if (FindTouch(fingerId)) {
        MoveTouch(fingerId, position);
        return;
    }
    Touch touch;
    touch.fingerId = fingerId;
    touch.position = position;
    touch.phase = TouchPhase::Began;
    touches_.push_back(touch);
}

void InputState::MoveTouch(int fingerId, const Vector2& position) {
    Touch* touch = FindTouch(fingerId);
    if (!touch) return;
    // Moves within a frame add up: x from 10 to 13 to 18 gives 3 + 5 = 8. This needs the old
    // position, so it precedes the assignment.
    touch->deltaPosition += position - touch->position;
    touch->position = position;
    // A touch that began this frame stays Began, so a move cannot hide its start.
    if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
}

void InputState::EndTouch(int fingerId) {
    if (Touch* touch = FindTouch(fingerId)) touch->phase = TouchPhase::Ended;
}

void InputState::CancelTouch(int fingerId) {
    if (Touch* touch = FindTouch(fingerId)) touch->phase = TouchPhase::Canceled;
}

Touch InputState::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        Log::Error(Format("Index out of bounds: touch {0} of {1}", index, touchCount()));
        return Touch{};
    }
    return touches_[static_cast<std::size_t>(index)];
}

InputState* InputState::Current() { return gCurrent; }

void InputState::SetCurrent(InputState* state) { gCurrent = state; }

}  // namespace tessary
