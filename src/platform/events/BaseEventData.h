#pragma once
// The records handed to event handlers: BaseEventData (selection, submit, cancel) and
// AxisEventData (move). PointerEventData (PointerEventData.h) extends BaseEventData.
//
// An event record is reused from frame to frame by the input module; Reset() clears `used` before
// each delivery, a handler calls Use() to say it consumed the event.
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"

namespace tessary {

class EventSystem;
class BaseInputModule;
class SceneObject;

class BaseEventData {
public:
    // The event system the record belongs to (may be null for records built outside one).
    explicit BaseEventData(EventSystem* eventSystem = nullptr);
    virtual ~BaseEventData() = default;
    BaseEventData(const BaseEventData&) = default;
    BaseEventData& operator=(const BaseEventData&) = default;

    bool used() const { return used_; }
    void Use() { used_ = true; }
    virtual void Reset() { used_ = false; }

    EventSystem* eventSystem() const;
    // The event system's current input module, or null.
    BaseInputModule* currentInputModule() const;
    // The event system's selected object; setting it selects through the event system.
    SceneObject* selectedObject() const;
    void SetSelectedObject(SceneObject* object);

private:
    Handle<EventSystem> eventSystem_;
    bool used_ = false;
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

}  // namespace tessary
