#pragma once
// BulletScreenDisplayer: player comments flying across the screen area in horizontal lanes.
//
// Set-up builds a "GridLayout" child stretched over the component with one column of rowCount
// lanes "row_0", "row_1", ... (rowHeight high, rowSpacing apart, aligned by screenAlignment).
// AddBullet creates a comment from textPrefab, waits one frame for its text to be sized, picks a
// lane (createType) in which it cannot run into the lane's previous comment, and tweens it linearly
// across in scrollDuration seconds; it destroys itself killBulletTextDelay seconds after the flight.
//
// A comment never overlaps another in its lane: when no lane is free it waits (one frame at a time)
// until one is, and each lane's record keeps the lane width and speed its comment was launched
// with, so a change of the area's width does not make the next comment catch up. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/tasks/Task.h"
#include "ui/marquee/BulletScreenTypes.h"

namespace tessary {

class CanvasGroup;
class RectTransform;
class SceneObject;
class Sprite;

class BulletScreenDisplayer : public Behaviour {
    TESSARY_COMPONENT(BulletScreenDisplayer, Behaviour)

public:
    static void Reflect(ClassBuilder<BulletScreenDisplayer>& c);

    // direction: 0 RightToLeft, 1 LeftToRight (anything else counts as RightToLeft).
    void AddBullet(const std::string& text, int showBoxIndex, int direction);
    void HideBullet(float alpha);
    void ClearBullet();

    // The lane area's current width.
    float CurrentWidth() const;
    // A lane for a comment described by `next`, or -1 when every lane is busy.
    int ChooseLane(const BulletTextChannelInfo& next);
    RectTransform* Row(int lane) const;
    int PendingCount() const { return static_cast<int>(pending_.size()); }

    // Settings.
    Handle<SceneObject> textPrefab;
    std::string textBoxNodeName;
    std::vector<std::shared_ptr<Sprite>> textBoxSprites;
    int rowCount = 2;
    float rowHeight = 0.0f;
    float rowSpacing = 0.0f;
    ScreenAlignment screenAlignment = ScreenAlignment::Upper;
    CreateType createType = CreateType::Sequence;
    BulletScreenDisplayerInfo displayerInfo;

    // State.
    Handle<RectTransform> screenRoot;
    Handle<CanvasGroup> canvasGroup;
    float bulletScreenWidth = 0.0f;
    std::vector<std::pair<Color, float>> colorElementDic;
    std::vector<std::optional<BulletTextChannelInfo>> battleChannelInfoArr;
    std::vector<int> randomIndexList;
    TaskHandle coroutine;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BuildLanes();
    Color RandomColor() const;
    bool IsFree(int lane, const BulletTextChannelInfo& next) const;
    Task CreateBullet(std::string text, int showBoxIndex, ScrollDirection direction);

    std::vector<TaskHandle> tasks_;
    std::vector<Handle<SceneObject>> pending_;  // created, not yet in a lane
};

}  // namespace tessary
