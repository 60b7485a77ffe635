/*
 * Turns simulated mouse input into lines of text that a test can compare. A test places rectangles
 * with EventFixture::Box, adds handler components to them and calls the input helpers, which queue
 * an event and run a frame. TestRaycaster reports the rectangles under the pointer, and the
 * handlers that get called append to Journal(), one list shared by all objects. Because the list
 * is shared, it shows the order of events between objects and not just that they happened.
 * TakeJournal returns the lines and empties the list, so each step of a test can be checked by
 * itself.
 */
#pragma once
// Test scene for the event system: an EventSystem with a StandaloneInputModule, a test raycaster
// that hits every object carrying a TestRect whose screen rectangle contains the pointer, and
// handler components that journal "<object>.<event>".
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/events/BaseRaycaster.h"
#include "platform/events/EventSystem.h"
#include "platform/events/ExecuteEvents.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/math/Rect.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary::testing {

// The static inside an inline function is one list for the whole program, whichever source file
// calls it. It outlives each test, which is why EventFixture clears it at the start.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A screen rectangle for TestRaycaster; depth is the draw order (higher on top).
class TestRect : public Component {
    TESSARY_COMPONENT(TestRect, Component)

public:
    Rect rect;
    int depth = 0;
    int sortingOrder = 0;
    float distance = 0.0f;
};

// Hits the TestRect objects of its world (active ones) that contain the pointer, in object order.
class TestRaycaster : public BaseRaycaster {
    TESSARY_COMPONENT(TestRaycaster, BaseRaycaster)

public:
    // INT_MIN is the lowest int, so raycasters left at the defaults tie with each other and any
    // other value a test sets is greater.
    int sortOrder = INT_MIN;
    int renderOrder = INT_MIN;
    Camera* camera = nullptr;
    // Only rectangles on objects below this root (null: every object of the world).
    Handle<SceneObject> root;

    // Appends to `results` and never clears it, so hits already in the list stay. Hits are not
    // sorted by depth here: depth, sorting order and distance are copied into each hit, and
    // choosing the topmost one is left to the caller.
    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override {
        std::vector<TestRect*> rects =
            root ? root->GetComponentsInChildren<TestRect>() : world()->FindObjectsOfType<TestRect>();
        for (TestRect* r : rects) {
            if (!r->rect.Contains(eventData.position)) continue;
            RaycastResult hit;
            hit.gameObject = r->sceneObject();
            hit.module = this;
            hit.depth = r->depth;
            hit.sortingOrder = r->sortingOrder;
            hit.distance = r->distance;
            hit.screenPosition = eventData.position;
            results.push_back(hit);
        }
    }
    Camera* eventCamera() const override { return camera; }
    int sortOrderPriority() const override { return sortOrder; }
    int renderOrderPriority() const override { return renderOrder; }
};

// Adds the journal to a handler component. It is no component itself, so Note needs the caller
// passed in to learn the name: Note(*this, "down") on an object "A" writes "A.down". The handlers
// inherit it privately, which keeps Note out of their public interface.
class Logger {
protected:
    void Note(const Component& self, const std::string& what) {
        Journal().push_back(self.name() + "." + what);
    }
};

// Like a button: down, up, click.
class ClickTarget : public Behaviour,
                    public IPointerDownHandler,
                    public IPointerUpHandler,
                    public IPointerClickHandler,
                    Logger {
    TESSARY_COMPONENT(ClickTarget, Behaviour)

public:
    // One entry per click, in order, so the click count of each click in a series can be checked
    // and not only the last.
    std::vector<int> clickCounts;
    PointerEventData lastClick;
    void OnPointerDown(PointerEventData&) override { Note(*this, "down"); }
    void OnPointerUp(PointerEventData&) override { Note(*this, "up"); }
    void OnPointerClick(PointerEventData& e) override {
        Note(*this, "click");
        clickCounts.push_back(e.clickCount);
        // Keeps a copy, because the event arrives by reference and may change after the handler
        // returns.
        lastClick = e;
    }
};

// Click only (no down handler: the press falls back to the click handler).
class ClickOnly : public Behaviour, public IPointerClickHandler, Logger {
    TESSARY_COMPONENT(ClickOnly, Behaviour)

public:
    void OnPointerClick(PointerEventData&) override { Note(*this, "click"); }
};

// Like a scroll view: the drag family.
class DragTarget : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   Logger {
    TESSARY_COMPONENT(DragTarget, Behaviour)

public:
    // When set, the handler switches off the drag threshold for this event at the initialise step,
    // which is the handler's chance to do so before a drag begins.
    bool noThreshold = false;
    std::vector<Vector2> dragDeltas;
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Note(*this, "initDrag");
        if (noThreshold) e.useDragThreshold = false;
    }
    void OnBeginDrag(PointerEventData&) override { Note(*this, "beginDrag"); }
    void OnDrag(PointerEventData& e) override {
        Note(*this, "drag");
        // Adds one delta per "drag" line, so the n-th entry belongs to the n-th such line of this
        // object.
        dragDeltas.push_back(e.delta);
    }
    void OnEndDrag(PointerEventData&) override { Note(*this, "endDrag"); }
};

class HoverTarget : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler, Logger {
    TESSARY_COMPONENT(HoverTarget, Behaviour)

public:
    void OnPointerEnter(PointerEventData&) override { Note(*this, "enter"); }
    void OnPointerExit(PointerEventData&) override { Note(*this, "exit"); }
};

// The line carries the name of the object that receives the drop, not of the one being dragged.
class DropTarget : public Behaviour, public IDropHandler, Logger {
    TESSARY_COMPONENT(DropTarget, Behaviour)

public:
    void OnDrop(PointerEventData&) override { Note(*this, "drop"); }
};

class ScrollTarget : public Behaviour, public IScrollHandler, Logger {
    TESSARY_COMPONENT(ScrollTarget, Behaviour)

public:
    Vector2 lastDelta;
    void OnScroll(PointerEventData& e) override {
        // Only the latest delta is kept; the number of scroll events has to be read from the
        // journal.
        Note(*this, "scroll");
        lastDelta = e.scrollDelta;
    }
};

class SelectTarget : public Behaviour,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public ISubmitHandler,
                     public ICancelHandler,
                     public IMoveHandler,
                     public IUpdateSelectedHandler,
                     Logger {
    TESSARY_COMPONENT(SelectTarget, Behaviour)

public:
    // Off by default, so that repeated update calls do not fill the journal of tests that look at
    // other events.
    bool logUpdates = false;
    std::vector<MoveDirection> moves;
    void OnSelect(BaseEventData&) override { Note(*this, "select"); }
    void OnDeselect(BaseEventData&) override { Note(*this, "deselect"); }
    void OnSubmit(BaseEventData&) override { Note(*this, "submit"); }
    void OnCancel(BaseEventData&) override { Note(*this, "cancel"); }
    void OnMove(AxisEventData& e) override {
        Note(*this, "move");
        // The journal line says only "move", so the direction is kept here.
        moves.push_back(e.moveDir);
    }
    void OnUpdateSelected(BaseEventData&) override {
        if (logUpdates) Note(*this, "updateSelected");
    }
};

class EventFixture : public ::testing::Test {
protected:
    // The application scope is entered before the world is built, and the screen size is set
    // before any component exists, so the components find both in place from their first call.
    EventFixture() : appScope_(app_), world_(std::make_shared<ManualClock>()), worldScope_(world_) {
        app_.screen().SetSize(800, 600);
        Journal().clear();
        SceneObject* es = world_.CreateObject("EventSystem");
        eventSystem_ = es->AddComponent<EventSystem>();
        module_ = es->AddComponent<StandaloneInputModule>();
        raycaster_ = world_.CreateObject("Raycaster")->AddComponent<TestRaycaster>();
    }

    // Makes an object that the raycaster can hit but that journals nothing until the test adds a
    // handler component to the returned object. Without a parent it becomes a root of the world.
    // The rectangle is in screen coordinates even below a parent, since nothing here converts it.
    SceneObject* Box(const char* name, const Rect& rect, SceneObject* parent = nullptr, int depth = 0) {
        SceneObject* o = world_.CreateObject(name, parent ? parent->transform() : nullptr);
        auto* r = o->AddComponent<TestRect>();
        r->rect = rect;
        r->depth = depth;
        return o;
    }

    // One frame of 0.1 s after queueing the given input.
    void Frame() { world_.RunFrame(0.1); }
    void MoveTo(float x, float y) {
        world_.inputInjector().MouseMove({x, y, 0});
        Frame();
    }
    void Press(int button = 0) {
        world_.inputInjector().MouseButtonDown(button);
        Frame();
    }
    void Release(int button = 0) {
        world_.inputInjector().MouseButtonUp(button);
        Frame();
    }
    // Takes three frames, one each for the move, the press and the release, so 0.3 seconds pass
    // per click. Tests that depend on the time between clicks have to count this in.
    void Click(float x, float y) {
        MoveTo(x, y);
        Press();
        Release();
    }
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> lines = std::move(Journal());
        // A moved-from vector is valid but its content is unspecified, so clear() is what
        // guarantees an empty list for the next step.
        Journal().clear();
        return lines;
    }

    // Members are destroyed in reverse order: the world and its scope go first, while the
    // application is still current. Moving app_ below world_ would break that.
    Application app_;
    ScopedCurrentApplication appScope_;
    World world_;
    World::Scope worldScope_;
    // These point to components created in world_. The fixture never deletes them, and they must
    // not be used after the world is gone.
    EventSystem* eventSystem_ = nullptr;
    StandaloneInputModule* module_ = nullptr;
    TestRaycaster* raycaster_ = nullptr;
};

}  // namespace tessary::testing
