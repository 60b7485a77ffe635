#pragma once
// World: one loaded scene - it owns every SceneObject, the clock, the input, the task scheduler, and
// runs the frame.
//
//   World world(std::make_shared<ManualClock>());   // tests inject a clock; null = system clock
//   SceneObject* player = world.CreateObject("Player");
//   player->AddComponent<Mover>();
//   world.RunFrame(1.0 / 60);                         // the ten phases of FramePhase.h
//
// Static access: World::Current() (installed by World::Scope, by SetCurrent, and for the duration of
// RunFrame) is the world that Time::*, Input::* and the free functions Instantiate/Find use. Objects
// always know their own world, so Destroy(obj) needs no current world.
//
// Safety: user callbacks may create, destroy, re-parent and (de)activate anything, including the
// object whose callback is running. DestroyImmediate frees handles at once but keeps the memory until
// the outermost engine call returns, so the engine never touches freed memory; per-frame lists are
// walked by index and skip removed entries. A behaviour enabled during a phase's loop is not visited
// by that loop again in the same frame.
//
// Errors: misuse (destroying a Transform, Instantiate of null, RunFrame from inside a frame) logs an
// error and does nothing; exceptions escaping user callbacks and phase handlers are logged as errors.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/InputInjector.h"
#include "platform/input/InputState.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/FramePhase.h"
#include "platform/scene/InlineSnapshot.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/ScratchVectors.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/TimeState.h"

namespace tessary {

struct PhaseHandlerId {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class World {
public:
    using PhaseHandler = std::function<void(World&)>;

    explicit World(std::shared_ptr<Clock> clock = nullptr);
    // Destroys every object (OnDisable/OnDestroy run), then every remaining task.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- the current world
    static World* Current();
    // Also installs (or clears) the world's TimeState and InputState as the current ones.
    static void SetCurrent(World* world);
    class Scope {
    public:
        explicit Scope(World& world) : previous_(Current()) { SetCurrent(&world); }
        ~Scope() { SetCurrent(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* previous_;
    };

    // ---- creating and destroying
    // A new active object with a plain Transform, at the root (or under `parent` with identity local
    // values).
    SceneObject* CreateObject(std::string name = "New Game Object", Transform* parent = nullptr);
    // With a Transform subclass as its transform (e.g. a layout rectangle).
    SceneObject* CreateObject(std::string name, const ComponentType& transformType,
                              Transform* parent = nullptr);
    template <class TransformT>
    SceneObject* CreateObjectWith(std::string name, Transform* parent = nullptr) {
        return CreateObject(std::move(name), TransformT::StaticType(), parent);
    }

    // Deep copy of `original` (any world) into this world: every descendant, every component created
    // by type with CopyFrom called on it, handles inside the tree re-pointed to the copies. The copy's
    // root is named original.name() + "(Clone)" and keeps activeSelf, tag and layer. Without a parent
    // it is a root placed at the original's world position/rotation; with a parent, worldPositionStays
    // keeps the original's world values and otherwise its local values. Awake/OnEnable of the copies
    // run after all fields were copied, before Instantiate returns (when the copy is active).
    SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr,
                             bool worldPositionStays = false);
    SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);
    // Copies the component's whole object and returns the copy's corresponding component.
    template <class T>
    T* Instantiate(const T& component, Transform* parent = nullptr, bool worldPositionStays = false) {
        CloneMap map;
        if (!component.sceneObject()) return nullptr;
        InstantiateTree(*component.sceneObject(), parent, worldPositionStays, nullptr, nullptr, &map);
        return static_cast<T*>(map.Find(component.objectId()));
    }

    // Deferred destroy of a SceneObject (with its subtree) or a component: it stays fully usable until
    // phase 10 of the first frame whose scaled time reached now + delay (delay 0: this frame's phase
    // 10, or the next frame's when called outside a frame). Destroying twice keeps the first request.
    void Destroy(Object* object, double delaySeconds = 0.0);
    // Now: OnDisable then OnDestroy (subtree parent first), tasks stopped, handles null at return.
    void DestroyImmediate(Object* object);
    // Marks the root object of `object` (a SceneObject or a component's object) to survive
    // LoadEmptyScene. A non-root object logs a warning and is not marked.
    void DontDestroyOnLoad(Object* object);
    // Destroys, immediately, every root object not marked by DontDestroyOnLoad (a scene change).
    void LoadEmptyScene();

    // Sets activeSelf of several objects at once (a scene appearing): every object that turns on is
    // active in the hierarchy before any of their behaviours gets Awake/OnEnable, roots in the order
    // given, parents before children. SetActive(true) on one object does the same for its subtree.
    void SetActiveTogether(std::span<const std::pair<SceneObject*, bool>> objects);

    // ---- queries
    std::vector<SceneObject*> rootObjects() const;
    std::size_t objectCount() const { return objects_.size(); }
    // An active object by name, or by path "root/child/grandchild" when the text contains '/'
    // (a leading '/' anchors at a root either way). Inactive objects are never found.
    SceneObject* Find(std::string_view nameOrPath) const;
    // Active objects with the tag; an undefined tag logs "Tag: <tag> is not defined." and finds none.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Transform* root : roots_)
            root->sceneObject()->GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const Transform* root : roots_) {
            if (T* found = root->sceneObject()->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }

    // ---- the frame
    // Runs one frame (FramePhase.h) with this world current. Not re-entrant.
    void RunFrame(double unscaledDeltaSeconds);
    // Adds work to a phase. Handlers with order < 0 run before the phase's built-in work, the others
    // after it; within a side, by ascending order then by addition. FixedStep handlers run once per
    // fixed step. Handlers added or removed during a frame take effect from the next phase run.
    PhaseHandlerId AddPhaseHandler(FramePhase phase, PhaseHandler handler, int order = 0);
    void RemovePhaseHandler(PhaseHandlerId id);
    FramePhase currentPhase() const { return phase_; }
    bool inFrame() const { return phase_ != FramePhase::None; }

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Clock& clock() const { return time_.clock(); }
    TaskScheduler& tasks() { return tasks_; }
    InputState& input() { return input_; }
    InputInjector& inputInjector() { return injector_; }

private:
    friend class SceneObject;
    friend class Transform;
    friend class Behaviour;

    // Keeps destroyed memory alive while engine code that may hold raw pointers is on the stack.
    class DispatchGuard {
    public:
        explicit DispatchGuard(World& world) : world_(world) { ++world_.dispatchDepth_; }
        ~DispatchGuard() {
            if (--world_.dispatchDepth_ == 0 && !world_.graveyard_.empty()) world_.FlushGraveyard();
        }
        DispatchGuard(const DispatchGuard&) = delete;
        DispatchGuard& operator=(const DispatchGuard&) = delete;

    private:
        World& world_;
    };

    enum ListKind { kUpdateList = 0, kLateUpdateList = 1, kFixedUpdateList = 2 };
    struct CallbackList {
        std::vector<Behaviour*> items;
        std::size_t holes = 0;
        bool iterating = false;
    };
    struct HandlerEntry {
        std::uint64_t id = 0;
        FramePhase phase = FramePhase::None;
        int order = 0;
        PhaseHandler fn;
        bool removed = false;
    };
    struct PendingDestroy {
        Handle<Object> target;
        double due = 0.0;
    };

    SceneObject* NewObject(std::string name, const ComponentType& transformType);
    void AttachComponent(SceneObject& object, std::unique_ptr<Component> component);
    Component* AddComponentTo(SceneObject& object, const ComponentType& type);
    SceneObject* InstantiateTree(const SceneObject& original, Transform* parent, bool worldPositionStays,
                                 const Vector3* position, const Quaternion* rotation, CloneMap* mapOut);

    // Lifecycle (WorldLifecycle.cpp).
    void RefreshActive(SceneObject& object);
    // Turns off an object that is active in the hierarchy but should not be, then its subtree.
    void Deactivate(SceneObject& object);
    bool WantsActive(const SceneObject& object) const;
    void MarkActive(SceneObject& object, std::vector<SceneObject*>& marked);
    // Marks an object that wants to be active, then its subtree.
    void MarkSubtree(SceneObject& object, std::vector<SceneObject*>& marked);
    // The live behaviours of the object, in order.
    using BehaviourSnapshot = InlineSnapshot<Behaviour*, 8>;
    static void TakeBehaviours(const SceneObject& object, BehaviourSnapshot& out) {
        for (const auto& c : object.components_) {
            if (c->isBehaviour_ && !c->IsDestroyed()) out.push_back(static_cast<Behaviour*>(c.get()));
        }
    }
    void ActivateTogether(std::span<SceneObject* const> tops);
    void ActivateBehaviour(Behaviour& behaviour);
    void DeactivateBehaviour(Behaviour& behaviour, bool stopWork);
    void BehaviourEnabledChanged(Behaviour& behaviour);
    void BecameLive(Behaviour& behaviour);
    void LeftLive(Behaviour& behaviour);
    void StopWork(Behaviour& behaviour);
    void DestroyObjectNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void FlushGraveyard();

    // Frame (WorldFrame.cpp).
    void AddToList(ListKind kind, Behaviour& behaviour);
    void RemoveFromList(ListKind kind, Behaviour& behaviour);
    void CompactList(ListKind kind);
    void RunStarts();
    void MergeHandlers();
    void RunHandlers(FramePhase phase, bool before);
    void RunPhase(FramePhase phase, void (World::*builtIn)());
    template <void (Behaviour::*Callback)()>
    void RunList(ListKind kind);
    void PhaseInput();
    void PhaseFixedSteps();
    void PhaseUpdate();
    void PhaseTasks();
    void PhaseLateUpdate();
    void PhaseEndOfFrame();
    void PhaseDestroy();
    void PhaseNothing() {}

    // Work lists of activation and deactivation, reused (WorldLifecycle.cpp).
    ScratchVectors<Behaviour*> behaviourScratch_;
    ScratchVectors<Transform*> transformScratch_;
    ScratchVectors<SceneObject*> objectScratch_;

    TimeState time_;
    TaskScheduler tasks_;
    InputState input_;
    InputInjector injector_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    int dispatchDepth_ = 0;

    CallbackList lists_[3];
    std::vector<Handle<Behaviour>> startQueue_;
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<std::unique_ptr<HandlerEntry>> handlers_[kFramePhaseCount + 1];
    std::vector<std::unique_ptr<HandlerEntry>> addedHandlers_;
    bool handlersChanged_ = false;
    std::uint64_t nextHandlerId_ = 1;
    FramePhase phase_ = FramePhase::None;
};

// Engine-style free functions. Destroy/DestroyImmediate/DontDestroyOnLoad act in the object's own
// world. Instantiate creates in the parent's world, else the current world, else the original's.
void Destroy(Object* object, double delaySeconds = 0.0);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(Object* object);
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr,
                         bool worldPositionStays = false);

}  // namespace tessary
