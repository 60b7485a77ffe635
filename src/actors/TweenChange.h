#pragma once
// The day/night switch.
//   TweenChangeRunner        ChangeStatus(isDayTime) (SetDayTime / SetNightTime) drives the active
//                            TweenChangeMaterialValue and TweenChangeSkeletonValue components below
//                            it: with isLerp the change runs over the items' durations, otherwise
//                            it jumps to the end in the next frame
//   TweenChangeMaterialValue shader values (int, float, colour) between a start and an end value;
//                            at night start -> end, by day end -> start; through the renderer's
//                            property block or the UI graphic's own material copy
//   TweenChangeSkeletonValue by day the "on" animation list, at night the "off" list, played one
//                            after another on track 0, the last one looping
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Graphic;
class Renderer;
class SkeletonAnimation;

struct ChangeValueItem {
    enum class ValueType : int { Int = 0, Float = 1, Color = 2 };
    std::string fieldName;
    ValueType valueType = ValueType::Float;
    Color cStartValue = Color::white();
    Color cEndValue = Color::white();
    int iStartValue = 0;
    int iEndValue = 0;
    float fStartValue = 0.0f;
    float fEndValue = 0.0f;
    float duration = 0.0f;
    friend bool operator==(const ChangeValueItem&, const ChangeValueItem&) = default;
    static void Reflect(ClassBuilder<ChangeValueItem>& c);
};

class TweenChangeMaterialValue : public Behaviour {
    TESSARY_COMPONENT(TweenChangeMaterialValue, Behaviour)

public:
    std::vector<ChangeValueItem> items;

    // Applies every item at `time` seconds: turning on runs start -> end, off end -> start. An item
    // with no duration takes the direction's final value at once.
    void OnUpdate(float time, bool isTurnOn);
    // The fraction of an item's way from start to end at `time`.
    static float Fraction(const ChangeValueItem& item, float time, bool isTurnOn);

    static void Reflect(ClassBuilder<TweenChangeMaterialValue>& c);

protected:
    void Awake() override;

private:
    int PropertyId(const std::string& name);

    Handle<Renderer> renderer_;
    Handle<Graphic> graphic_;
    std::unordered_map<std::string, int> ids_;
};

class TweenChangeSkeletonValue : public Behaviour {
    TESSARY_COMPONENT(TweenChangeSkeletonValue, Behaviour)

public:
    std::vector<std::string> m_OnAnimationList;
    std::vector<std::string> m_OffAnimationList;
    int status = -1;  // -1 none, 1 on, 2 off
    int playAnimationIndex = 0;
    std::vector<std::string> playAnimationNames;

    void OnUpdate(bool isLerp, bool isTurnOn);

    static void Reflect(ClassBuilder<TweenChangeSkeletonValue>& c);

protected:
    void Awake() override;

private:
    Handle<SkeletonAnimation> skeleton_;
};

class TweenChangeRunner : public Behaviour {
    TESSARY_COMPONENT(TweenChangeRunner, Behaviour)

public:
    bool m_Start = false;
    float m_Time = 0.0f;
    bool isLerp = false;

    void ChangeStatus(bool isDayTime);
    void SetDayTime() { ChangeStatus(true); }
    void SetNightTime() { ChangeStatus(false); }

    static void Reflect(ClassBuilder<TweenChangeRunner>& c);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    std::vector<Handle<TweenChangeMaterialValue>> materials_;
    std::vector<Handle<TweenChangeSkeletonValue>> skeletons_;
};

}  // namespace tessary
