/*
 * Flies player comments across a stack of horizontal lanes. Awake builds the lanes and the colour
 * table; each AddBullet then starts a CreateBullet coroutine that clones the template, waits a
 * frame for its text to be measured, and retries ChooseLane until a lane is free. The comment then
 * moves under that lane's row and a linear tween carries it across. The last launch of each lane,
 * kept in battleChannelInfoArr, decides whether the next comment may follow. Comments still
 * waiting are held in pending_ and their coroutines in tasks_, so that ClearBullet can stop and
 * destroy them.
 */
#include "ui/marquee/BulletScreenDisplayer.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"
#include "platform/time/Time.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/marquee/BulletScreenTextElement.h"
#include "ui/marquee/BulletScreenUtility.h"

namespace tessary {
namespace {

// BuildLanes names the rows with this and Row finds them by it, so both must keep using it.
std::string RowName(int lane) { return "row_" + std::to_string(lane); }

// Upper leaves the switch and shares the final return, so a value outside the enum also aligns to
// the top. Each result is centred horizontally, which the flight positions in CreateBullet rely
// on.
TextAnchor LaneAlignment(ScreenAlignment alignment) {
    switch (alignment) {
        case ScreenAlignment::Middle: return TextAnchor::MiddleCenter;
        case ScreenAlignment::Lower: return TextAnchor::LowerCenter;
        case ScreenAlignment::Upper: break;
    }
    return TextAnchor::UpperCenter;
}

// Finds a child (at any depth) by name.
Transform* FindDeep(Transform* root, const std::string& name) {
    for (int i = 0; i < root->childCount(); ++i) {
        Transform* child = root->GetChild(i);
        // Depth first: a child's whole subtree is searched before its next sibling, and the first
        // match wins. The root itself is not tested.
        if (child->sceneObject()->name() == name) return child;
        if (Transform* found = FindDeep(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void BulletScreenDisplayer::Awake() {
    SceneObject* grid = world()->CreateObjectWith<RectTransform>("GridLayout", transform());
    RectTransform* rect = RectTransform::Of(grid->transform());
    // Anchors at opposite corners with a zero size delta stretch the grid over the displayer, so
    // CurrentWidth follows the displayer's size.
    rect->SetAnchorMin(Vector2(0, 0));
    rect->SetAnchorMax(Vector2(1, 1));
    rect->SetSizeDelta(Vector2(0, 0));
    rect->SetAnchoredPosition3D(Vector3(0, 0, 0));
    rect->SetLocalRotation(Quaternion::identity());
    rect->SetLocalScale(Vector3(1, 1, 1));
    GridLayoutGroup* layout = grid->AddComponent<GridLayoutGroup>();
    layout->SetCellSize(Vector2(100.0f, rowHeight));
    layout->SetSpacing(Vector2(0.0f, rowSpacing));
    layout->SetStartAxis(GridLayoutGroup::Axis::Horizontal);
    // One column stacks the lanes vertically. The cell width of 100 does not limit the flight,
    // because comments are placed by offsets from the row and not by the grid.
    layout->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    layout->SetConstraintCount(1);
    layout->SetChildAlignment(LaneAlignment(screenAlignment));
    CanvasGroup* group = grid->AddComponent<CanvasGroup>();
    // Comments must not take clicks meant for the interface beneath them.
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    screenRoot = Handle<RectTransform>(rect);
    canvasGroup = Handle<CanvasGroup>(group);
    BuildLanes();
    // RandomColor draws from this table and not from displayerInfo. A colour listed twice keeps
    // its first place but takes the later weight: red 1, blue 2, red 5 becomes red 5, blue 2.
    colorElementDic.clear();
    for (const BulletScreenTextColorElement& element : displayerInfo.colorElement) {
        auto same = std::find_if(colorElementDic.begin(), colorElementDic.end(),
                                 [&](const auto& entry) { return entry.first == element.color; });
        if (same != colorElementDic.end()) {
            same->second = element.weight;
        } else {
            colorElementDic.emplace_back(element.color, element.weight);
        }
    }
}

// Replaces all rows and forgets their launches. A negative rowCount counts as zero lanes, and then
// ChooseLane finds none. An empty record marks a lane that has had no comment, which IsFree
// accepts at once.
void BulletScreenDisplayer::BuildLanes() {
    RectTransform* root = screenRoot.TryGet();
    if (!root) return;
    BulletScreenUtility::DestroyAllChildren(root->sceneObject());
    const int lanes = std::max(0, rowCount);
    battleChannelInfoArr.assign(static_cast<std::size_t>(lanes), std::nullopt);
    for (int i = 0; i < lanes; ++i) world()->CreateObjectWith<RectTransform>(RowName(i), root);
}

float BulletScreenDisplayer::CurrentWidth() const {
    const RectTransform* root = screenRoot.TryGet();
    return root ? root->rect().width : 0.0f;
}

// Publishes the width for scripts; CreateBullet calls CurrentWidth itself, so a launch does not
// depend on this value being fresh.
void BulletScreenDisplayer::Update() { bulletScreenWidth = CurrentWidth(); }

// Waiting comments are not yet children of a row, so they are destroyed through pending_.
// ClearBullet calls this too, hence the list is emptied and handles that are already dead are
// skipped.
void BulletScreenDisplayer::OnDestroy() {
    for (const Handle<SceneObject>& comment : pending_) {
        if (SceneObject* obj = comment.TryGet()) Destroy(obj);
    }
    pending_.clear();
}

// Gives null once the grid is gone or when no row has that number; callers must check.
RectTransform* BulletScreenDisplayer::Row(int lane) const {
    RectTransform* root = screenRoot.TryGet();
    if (!root) return nullptr;
    Transform* row = root->Find(RowName(lane));
    return row ? RectTransform::Of(row) : nullptr;
}

Color BulletScreenDisplayer::RandomColor() const {
    // The weighted draw needs at least one entry, so an empty table falls back to white.
    if (colorElementDic.empty()) return Color::white();
    return *BulletScreenUtility::RandomObjectByWeight(colorElementDic);
}

// The lane must be a valid index, as it is not checked here.
bool BulletScreenDisplayer::IsFree(int lane, const BulletTextChannelInfo& next) const {
    const auto& last = battleChannelInfoArr[static_cast<std::size_t>(lane)];
    return !last || BulletLaneFree(*last, next, displayerInfo.minInterval);
}

// Only picks a lane, or gives -1 if none is free; CreateBullet records the launch. Calling it
// again before that can return the same lane.
int BulletScreenDisplayer::ChooseLane(const BulletTextChannelInfo& next) {
    const int lanes = static_cast<int>(battleChannelInfoArr.size());
    if (lanes == 0) return -1;
    Random& random = Random::Default();
    if (createType == CreateType::Sequence) {
        for (int i = 0; i < lanes; ++i) {
            // The lowest free lane wins, so upper rows fill first and lower ones are used when
            // those are busy.
            if (IsFree(i, next)) return i;
        }
        return -1;
    }
    // RuleRandom and Random: a random lane among those that are free.
    randomIndexList.clear();
    for (int i = 0; i < lanes; ++i) randomIndexList.push_back(i);
    while (!randomIndexList.empty()) {
        const int pick = random.Range(0, static_cast<int>(randomIndexList.size()));
        const int lane = randomIndexList[static_cast<std::size_t>(pick)];
        if (IsFree(lane, next)) return lane;
        // A busy lane leaves the draw, so each is tried at most once and the loop ends: with lanes
        // 0 to 3 and 2 busy, the next draw is among 0, 1 and 3.
        randomIndexList.erase(randomIndexList.begin() + pick);
    }
    return -1;
}

void BulletScreenDisplayer::AddBullet(const std::string& text, int showBoxIndex, int direction) {
    // 1 means left to right; any other number means right to left.
    const ScrollDirection dir = direction == 1 ? ScrollDirection::LeftToRight : ScrollDirection::RightToLeft;
    // Finished creations are dropped here, which keeps tasks_ from growing with every comment
    // sent.
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [this](TaskHandle h) { return !IsCoroutineRunning(h); }),
                 tasks_.end());
    coroutine = StartCoroutine(CreateBullet(text, showBoxIndex, dir));
    // CreateBullet can end straight away, for instance without a template, and such a handle is
    // not worth keeping.
    if (IsCoroutineRunning(coroutine)) tasks_.push_back(coroutine);
}

// Changes only the opacity of the lanes: flights, waiting creations and lane records go on, so a
// later call with 1 shows the comments again.
void BulletScreenDisplayer::HideBullet(float alpha) {
    if (CanvasGroup* group = canvasGroup.TryGet()) group->SetAlpha(alpha);
}

void BulletScreenDisplayer::ClearBullet() {
    // Every creation still under way stops (with its comment), so nothing appears after a clear.
    for (const TaskHandle h : tasks_) {
        if (IsCoroutineRunning(h)) StopCoroutine(h);
    }
    tasks_.clear();
    coroutine = {};
    // Must follow the stops above: a stopped coroutine no longer removes its own comment, so the
    // ones left in pending_ are destroyed here.
    OnDestroy();
    for (int i = 0; i < static_cast<int>(battleChannelInfoArr.size()); ++i) {
        // Launched comments are children of their row; the rows themselves stay for later
        // launches.
        if (RectTransform* row = Row(i)) BulletScreenUtility::DestroyAllChildren(row->sceneObject());
    }
}

// The text is taken by value because the coroutine outlives the AddBullet call, and a reference to
// the caller's string could dangle after the first wait.
Task BulletScreenDisplayer::CreateBullet(std::string text, int showBoxIndex, ScrollDirection direction) {
    SceneObject* prefab = textPrefab.TryGet();
    if (!prefab) {
        Log::Error("BulletScreenDisplayer.AddBullet: textPrefab is not set");
        co_return;
    }
    // Made under the displayer (beside the lanes, far outside the area) so that the canvas lays
    // its text out before the comment picks a lane.
    SceneObject* copy = world()->Instantiate(*prefab, transform(), false);
    copy->SetActive(true);
    copy->transform()->SetLocalPosition(Vector3(10000, 10000, 10000));
    BulletScreenTextElement* element = copy->AddComponent<BulletScreenTextElement>();
    element->SetText(text, RandomColor(), direction);
    if (!textBoxNodeName.empty()) {
        if (Transform* box = FindDeep(copy->transform(), textBoxNodeName)) {
            // An index outside the sprite list hides the box: with three sprites, 0 to 2 show it
            // and -1 or 3 hide it.
            const bool shown = showBoxIndex >= 0 && showBoxIndex < static_cast<int>(textBoxSprites.size());
            box->sceneObject()->SetActive(shown);
            if (shown) {
                if (Image* image = box->sceneObject()->GetComponent<Image>()) {
                    image->SetSprite(textBoxSprites[static_cast<std::size_t>(showBoxIndex)]);
                }
            }
        }
    }
    // Raw pointers must not be used across a wait, since the comment may be destroyed meanwhile.
    // The handles are tested again after each one.
    const Handle<SceneObject> comment = copy->GetHandle();
    const Handle<BulletScreenTextElement> flying(element);
    pending_.push_back(comment);

    co_await NextFrame{};  // the fitter sizes the text in this frame's canvas update

    int lane = -1;
    BulletTextChannelInfo record;
    for (;;) {
        if (!comment || !flying) break;
        const Text* content = flying->textContent.TryGet();
        const RectTransform* textRect = content ? RectTransform::Of(content->transform()) : nullptr;
        const float width = textRect ? textRect->rect().width : 0.0f;
        // Rebuilt on every try, because the lane rule compares send times and a waiting comment
        // gets its lane as time passes. With width 1000, duration 5 and two texts of 200, the
        // speed is 1200 / 5 = 240; a minInterval of 40 then frees the lane (40 + 200) / 240 = 1
        // second after the previous launch.
        record = MakeChannelInfo(width, static_cast<float>(Time::realtimeSinceStartup()), CurrentWidth(),
                                 displayerInfo.scrollDuration, direction);
        lane = ChooseLane(record);
        if (lane >= 0) break;
        co_await NextFrame{};  // every lane is busy: a later frame frees one
    }
    // From here the comment is either given to a row, where ClearBullet finds it, or dropped, so
    // it leaves the waiting list first.
    std::erase(pending_, comment);
    if (!comment || !flying) co_return;
    RectTransform* row = Row(lane);
    if (!row) {
        Destroy(comment.TryGet());
        co_return;
    }
    // Written only once the row is known to exist, so a failed launch does not block the lane.
    // There is no wait between ChooseLane and this line, so no other creation can take the lane in
    // between.
    battleChannelInfoArr[static_cast<std::size_t>(lane)] = record;
    Transform* t = comment->transform();
    t->SetParent(row, false);
    t->SetLocalScale(Vector3(1, 1, 1));

    BulletScreenTextElement* e = flying.TryGet();
    e->textWidth = record.TextWidth;
    const float d = direction == ScrollDirection::LeftToRight ? -1.0f : 1.0f;
    // Half the lane plus half the text puts the comment just outside the edge. For width 1000 and
    // text 200 this is 600: left to right runs from -600 to 600, a path of 1200 that matches the
    // recorded speed.
    const float r = record.ScreenWidth / 2.0f + record.TextWidth / 2.0f;
    e->startPos = Vector3(d * r, 0, 0);
    e->endPos = Vector3(-d * r, 0, 0);
    t->SetLocalPosition(e->startPos);
    const float delay = displayerInfo.killBulletTextDelay;
    // The easing must stay linear, because BulletAheadTime assumes constant speeds.
    e->tweener = TweenLocalMoveX(Handle<Transform>(t), e->endPos.x, std::max(0.0f, displayerInfo.scrollDuration))
                     .SetEase(Ease::Linear)
                     .OnKill([comment, delay] {
                         // Captures the handle and not the pointer, since ClearBullet may already
                         // have destroyed the comment when the tween is killed.
                         if (SceneObject* obj = comment.TryGet()) Destroy(obj, delay);
                     });
}

void BulletScreenTextColorElement::Reflect(ClassBuilder<BulletScreenTextColorElement>& c) {
    c.ValueType().Doc("A comment colour and its weight in the random choice.");
    c.Constructor<>();
    c.Field("color", &BulletScreenTextColorElement::color);
    c.Field("weight", &BulletScreenTextColorElement::weight);
}

void BulletScreenDisplayerInfo::Reflect(ClassBuilder<BulletScreenDisplayerInfo>& c) {
    c.ValueType().Doc("Timing and colours of a bullet screen.");
    c.Constructor<>();
    c.Field("colorElement", &BulletScreenDisplayerInfo::colorElement);
    c.Field("scrollDuration", &BulletScreenDisplayerInfo::scrollDuration).Doc("seconds a comment takes to cross");
    c.Field("minInterval", &BulletScreenDisplayerInfo::minInterval).Doc("least gap between comments of a lane");
    c.Field("killBulletTextDelay", &BulletScreenDisplayerInfo::killBulletTextDelay);
}

void BulletTextChannelInfo::Reflect(ClassBuilder<BulletTextChannelInfo>& c) {
    c.ValueType().Doc("The last comment sent into a lane.");
    c.Constructor<>();
    c.Field("TextWidth", &BulletTextChannelInfo::TextWidth);
    c.Field("SendTime", &BulletTextChannelInfo::SendTime).Doc("real seconds since start-up");
    c.Field("ScreenWidth", &BulletTextChannelInfo::ScreenWidth).Doc("lane width at launch");
    c.Field("Speed", &BulletTextChannelInfo::Speed).Doc("units per second");
    c.Field("Direction", &BulletTextChannelInfo::Direction);
}

// The fields marked kUsageScript are filled by Awake and Update; the others are settings that the
// code above only reads. Lane settings such as rowCount take effect when the lanes are built,
// while displayerInfo's timings are read for each launch.
void BulletScreenDisplayer::Reflect(ClassBuilder<BulletScreenDisplayer>& c) {
    c.Doc("Player comments flying across the screen in lanes.");
    c.Field("textPrefab", &BulletScreenDisplayer::textPrefab).Doc("the comment template (holds a Text)");
    c.Field("textBoxNodeName", &BulletScreenDisplayer::textBoxNodeName).Doc("the box child's name, or empty");
    c.Field("textBoxSprites", &BulletScreenDisplayer::textBoxSprites).Doc("selectable box pictures");
    c.Field("rowCount", &BulletScreenDisplayer::rowCount);
    c.Field("rowHeight", &BulletScreenDisplayer::rowHeight);
    c.Field("rowSpacing", &BulletScreenDisplayer::rowSpacing);
    c.Field("screenAlignment", &BulletScreenDisplayer::screenAlignment);
    c.Field("createType", &BulletScreenDisplayer::createType);
    c.Field("displayerInfo", &BulletScreenDisplayer::displayerInfo);
    c.Field("screenRoot", &BulletScreenDisplayer::screenRoot, kUsageScript);
    c.Field("canvasGroup", &BulletScreenDisplayer::canvasGroup, kUsageScript);
    c.Field("bulletScreenWidth", &BulletScreenDisplayer::bulletScreenWidth, kUsageScript);
    // Builds a new vector on every read, so changing the result does not affect the lanes. The
    // optional is flattened, so a script sees an unused lane as a default record.
    c.Property("battleChannelInfoArr", +[](const BulletScreenDisplayer& d) {
         std::vector<BulletTextChannelInfo> out;
         for (const auto& lane : d.battleChannelInfoArr) out.push_back(lane.value_or(BulletTextChannelInfo{}));
         return out;
     }).Doc("each lane's last comment (zero for an unused lane)");
    c.Method("AddBullet", &BulletScreenDisplayer::AddBullet).Args({"text", "showBoxIndex", "direction"});
    c.Method("HideBullet", &BulletScreenDisplayer::HideBullet).Args({"alpha"});
    c.Method("ClearBullet", &BulletScreenDisplayer::ClearBullet);
}

}  // namespace tessary
