/*
 * Checks how events are delivered to handler components and how raycast hits are ordered before
 * one of them gets the press. Handlers write to a shared journal that TakeJournal reads, so each
 * expectation covers the calls made since the previous read. The delivery tests cover the climb to
 * a parent, skipped receivers, exceptions and selection from inside a select handler. The ordering
 * tests place boxes under raycaster roots and compare the names of the hits, topmost first.
 */
#include <gtest/gtest.h>

#include "EventTestSupport.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Camera.h"

namespace tessary::testing {
namespace {

using Lines = std::vector<std::string>;

class ExecuteEventsTest : public EventFixture {};

// Destroys another object's handler from inside its own click.
class Saboteur : public Behaviour, public IPointerClickHandler {
    TESSARY_COMPONENT(Saboteur, Behaviour)

public:
    // The handle is resolved at click time and tested, so a click with no live victim only writes
    // the journal entry.
    Handle<Component> victim;
    void OnPointerClick(PointerEventData&) override {
        Journal().push_back("Saboteur.click");
        if (Component* c = victim.TryGet()) world()->DestroyImmediate(c);
    }
};

// Its exception must not escape Execute: the test expects the text in the error log and a normal
// return.
class Thrower : public Behaviour, public IPointerClickHandler {
    TESSARY_COMPONENT(Thrower, Behaviour)

public:
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("handler failed"); }
};

TEST_F(ExecuteEventsTest, ExecuteReachesEnabledReceiversOnTheTargetOnly) {
    SceneObject* parent = world_.CreateObject("Parent");
    SceneObject* child = world_.CreateObject("Child", parent->transform());
    parent->AddComponent<ClickOnly>();
    PointerEventData data(eventSystem_);

    // The child has no handler yet, so Execute, which looks at the given object alone, reports
    // false. ExecuteHierarchy climbs from the same child and returns the object that took the
    // event.
    EXPECT_FALSE(ExecuteEvents::Execute(child, data, &ExecuteEvents::pointerClickHandler));
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(child, data, &ExecuteEvents::pointerClickHandler), parent);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(child), parent);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IDragHandler>(child), nullptr);
    EXPECT_TRUE(ExecuteEvents::CanHandleEvent<IPointerClickHandler>(parent));
    EXPECT_EQ(TakeJournal(), Lines{"Parent.click"});

    // Disabled behaviours and inactive objects receive nothing; the lookup skips them too.
    auto* own = child->AddComponent<ClickOnly>();
    // With its only click handler disabled, the child counts as having none, and the lookup moves
    // on to the parent.
    own->SetEnabled(false);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(child), parent);
    parent->SetActive(false);
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(child, data, &ExecuteEvents::pointerClickHandler), nullptr);
    EXPECT_FALSE(ExecuteEvents::Execute(nullptr, data, &ExecuteEvents::pointerClickHandler));
    EXPECT_TRUE(TakeJournal().empty());

    // A custom functor for an interface.
    parent->SetActive(true);
    int calls = 0;
    // A lambda without captures can't name the local calls, but it can use a static variable, so
    // the static pointer carries the address of calls into it.
    static int* counter = nullptr;
    counter = &calls;
    // The interface is given explicitly because the lambda replaces the predefined functor. It
    // gets the event by reference, so Use() shows afterwards in data.used().
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(
        parent, data, [](IPointerClickHandler&, BaseEventData& d) { ++*counter, d.Use(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(data.used());
}

TEST_F(ExecuteEventsTest, ReceiversDestroyedOrThrowingDuringDeliveryAreHandled) {
    // The order in which the components are added matters: Saboteur must run before ClickOnly to
    // destroy it while the delivery is still under way. Thrower sits between them, and its
    // exception still leaves Execute returning true.
    SceneObject* target = world_.CreateObject("Target");
    auto* saboteur = target->AddComponent<Saboteur>();
    target->AddComponent<Thrower>();
    auto* last = target->AddComponent<ClickOnly>();
    saboteur->victim = last;
    PointerEventData data(eventSystem_);
    ScopedLogCapture log;
    EXPECT_TRUE(ExecuteEvents::Execute(target, data, &ExecuteEvents::pointerClickHandler));
    EXPECT_EQ(TakeJournal(), Lines{"Saboteur.click"});  // the destroyed receiver was skipped
    EXPECT_TRUE(log->Contains(LogLevel::Error, "handler failed"));

    // A pointer event with a plain record is refused with an error.
    BaseEventData plain(eventSystem_);
    log->Clear();
    // Execute returns true although Saboteur wrote nothing to the journal, so a true result
    // doesn't prove that a handler's code ran.
    EXPECT_TRUE(ExecuteEvents::Execute(target, plain, &ExecuteEvents::pointerClickHandler));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "expecting PointerEventData"));
    EXPECT_TRUE(TakeJournal().empty());
}

class Reselect : public Behaviour, public ISelectHandler {
    TESSARY_COMPONENT(Reselect, Behaviour)

public:
    // This asks for a selection while the outer SetSelectedGameObject is still delivering
    // OnSelect. The inner call is refused with an error, and the outer selection stands.
    void OnSelect(BaseEventData&) override { EventSystem::current()->SetSelectedGameObject(sceneObject()); }
};

TEST_F(ExecuteEventsTest, SelectingInsideASelectHandlerIsRefused) {
    SceneObject* o = world_.CreateObject("Greedy");
    o->AddComponent<Reselect>();
    ScopedLogCapture log;
    eventSystem_->SetSelectedGameObject(o);
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "Attempting to select Greedy while already selecting an object."));
    EXPECT_EQ(eventSystem_->currentSelectedGameObject(), o);
}

// ---- raycast ordering

class RaycastOrder : public EventFixture {
protected:
    // Returns the names of the hits at a point in the order RaycastAll leaves them. Event data and
    // results are fresh for each call, so one query can't affect the next.
    std::vector<std::string> Names(float x, float y) {
        PointerEventData data(eventSystem_);
        data.position = {x, y};
        std::vector<RaycastResult> results;
        eventSystem_->RaycastAll(data, results);
        std::vector<std::string> names;
        for (const RaycastResult& r : results) names.push_back(r.object()->name());
        return names;
    }
    // Adds a further raycaster, limited to its own root, beside the one the fixture already holds.
    TestRaycaster* Raycaster(const char* name, SceneObject* root) {
        auto* r = world_.CreateObject(name)->AddComponent<TestRaycaster>();
        r->root = root;
        return r;
    }
};

TEST_F(RaycastOrder, WithinOneRaycasterSortingOrderThenDepthThenDistance) {
    SceneObject* root = world_.CreateObject("Root");
    raycaster_->root = root;
    Box("Low", {0, 0, 100, 100}, root, 1);
    Box("High", {0, 0, 100, 100}, root, 5);
    SceneObject* far = Box("Far", {0, 0, 100, 100}, root, 5);
    far->GetComponent<TestRect>()->distance = 10;
    // Sorted has the lowest depth, 0, yet comes first because its sorting order is 1. High and Far
    // tie at depth 5, so Far's distance of 10 puts it behind, and Low follows with depth 1.
    // Elsewhere starts at x = 500 and isn't hit at (50, 50), whatever its depth.
    SceneObject* sorted = Box("Sorted", {0, 0, 100, 100}, root, 0);
    sorted->GetComponent<TestRect>()->sortingOrder = 1;
    Box("Elsewhere", {500, 0, 100, 100}, root, 9);
    EXPECT_EQ(Names(50, 50), (std::vector<std::string>{"Sorted", "High", "Far", "Low"}));
    EXPECT_TRUE(Names(300, 300).empty());
}

TEST_F(RaycastOrder, RaycasterPriorityAndCameraDepthComeFirst) {
    SceneObject* backRoot = world_.CreateObject("BackCanvas");
    SceneObject* frontRoot = world_.CreateObject("FrontCanvas");
    raycaster_->root = backRoot;
    raycaster_->sortOrder = 0;
    TestRaycaster* front = Raycaster("FrontRaycaster", frontRoot);
    // Priority 10 against 0 puts FrontLow first even though its depth is 1 and BackTop's is 50.
    front->sortOrder = 10;
    Box("BackTop", {0, 0, 100, 100}, backRoot, 50);
    Box("FrontLow", {0, 0, 100, 100}, frontRoot, 1);
    EXPECT_EQ(Names(50, 50), (std::vector<std::string>{"FrontLow", "BackTop"}));

    // Equal priorities: render order decides, then registration order (depth compares only under
    // one root raycaster).
    front->sortOrder = 0;
    raycaster_->renderOrder = 3;
    EXPECT_EQ(Names(50, 50), (std::vector<std::string>{"BackTop", "FrontLow"}));
    // This removes the render order advantage, so the unchanged result now comes from
    // registration: the fixture's raycaster existed before FrontRaycaster.
    raycaster_->renderOrder = INT_MIN;
    EXPECT_EQ(Names(50, 50), (std::vector<std::string>{"BackTop", "FrontLow"}));

    // Cameras: the deeper camera's hits are on top, before any priority.
    SceneObject* camObjects[] = {world_.CreateObject("CamA"), world_.CreateObject("CamB")};
    Camera* camA = camObjects[0]->AddComponent<Camera>();
    Camera* camB = camObjects[1]->AddComponent<Camera>();
    camA->SetDepth(0);
    camB->SetDepth(1);
    raycaster_->camera = camA;
    front->camera = camB;
    // Priority 100 against 0 would favour BackTop, but camera depth 1 against 0 is compared first
    // and keeps FrontLow on top.
    raycaster_->sortOrder = 100;
    EXPECT_EQ(Names(50, 50), (std::vector<std::string>{"FrontLow", "BackTop"}));

    // The index is the position in the raycaster's own list; module is the raycaster.
    PointerEventData data(eventSystem_);
    data.position = {50, 50};
    std::vector<RaycastResult> results;
    eventSystem_->RaycastAll(data, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].module.TryGet(), front);
    // FrontLow is the only hit of its raycaster, hence index 0.
    EXPECT_FLOAT_EQ(results[0].index, 0);
    EXPECT_TRUE(results[0].isValid());
    // Checking both directions shows a strict order, which sorting relies on: a pair must not
    // compare as less both ways.
    EXPECT_TRUE(EventSystem::RaycastComparer(results[0], results[1]));
    EXPECT_FALSE(EventSystem::RaycastComparer(results[1], results[0]));

    // Disabled raycasters take no part.
    front->SetEnabled(false);
    EXPECT_EQ(Names(50, 50), (std::vector<std::string>{"BackTop"}));
}

TEST_F(RaycastOrder, TheTopmostHitReceivesThePress) {
    SceneObject* root = world_.CreateObject("Root");
    raycaster_->root = root;
    // Both boxes cover (50, 50) and both have handlers, so a journal with only Over entries shows
    // that the press doesn't pass through to Under.
    Box("Under", {0, 0, 100, 100}, root, 1)->AddComponent<ClickTarget>();
    Box("Over", {0, 0, 100, 100}, root, 2)->AddComponent<ClickTarget>();
    Click(50, 50);
    EXPECT_EQ(TakeJournal(), (Lines{"Over.down", "Over.up", "Over.click"}));
}

}  // namespace
}  // namespace tessary::testing
