#pragma once
// Behaviour: a component with an enabled flag, the lifecycle callbacks, resumable tasks and timed
// invocations.
//
// Lifecycle (all on the main thread, each callback guarded: an exception is logged, the frame goes on):
//   Awake      once, when the component is added to an object that is active in the hierarchy, or
//              else when the object first becomes active in the hierarchy (even if disabled).
//   OnEnable   right after Awake when enabled, and every time it becomes enabled and active again.
//   Start      once, in the start step of frame phase 3 before the first Update: in the frame in
//              which it is enabled when that happened before phase 3, otherwise in the next frame
//              (so a component added during Update starts in the next frame). A behaviour disabled
//              before its Start gets Start when it is next enabled.
//   FixedUpdate / Update / LateUpdate   every fixed step / frame while enabled, active and started.
//   OnDisable  when it stops being enabled and active (disabled, deactivated, destroyed).
//   OnDestroy  when it (or its object) is destroyed, only if it was awoken.
// Activation walks the hierarchy parent first, components in order, Awake and OnEnable paired per
// component; deactivation calls OnDisable in the same order.
//
// Tasks (StartCoroutine) and invocations (Invoke) belong to the behaviour: destroying it, or
// deactivating its object (or an ancestor), stops all of them. Disabling only the component does NOT
// stop them - they keep running while the object is active, as engines do. A task cannot be started
// on an object that is inactive in the hierarchy ("Coroutine couldn't be started because the game
// object '<name>' is inactive!" is logged, a null handle returned); invocations on an inactive object
// are likewise refused with a warning.
#include <functional>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/TaskScheduler.h"

namespace tessary {

class Behaviour : public Component {
public:
    using ComponentSelf = Behaviour;
    static constexpr std::string_view StaticTypeName() { return "Behaviour"; }
    static ComponentType& StaticType();
    const ComponentType& Type() const override { return StaticType(); }
    std::string_view TypeName() const override { return "Behaviour"; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(TaskHandle handle);
    void StopAllCoroutines();
    bool IsCoroutineRunning(TaskHandle handle) const;

    // Scaled-time invocations, run in frame phase 4 (exact timing: TaskScheduler.h).
    InvokeHandle Invoke(std::function<void()> fn, double delaySeconds);
    InvokeHandle InvokeRepeating(std::function<void()> fn, double delaySeconds, double intervalSeconds);
    // By method name: calls the message registered under that name for this type (no argument).
    // An unknown name logs "Trying to Invoke method: <Type>.<name> couldn't be called.".
    InvokeHandle Invoke(std::string_view methodName, double delaySeconds);
    InvokeHandle InvokeRepeating(std::string_view methodName, double delaySeconds, double intervalSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    void CancelInvoke(InvokeHandle handle);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view methodName) const;

    // Entry points for the physics and camera modules: call the callback (guarded) when the
    // behaviour is enabled and active. Types that do not override them can be skipped by testing
    // Type().Has(kHasOnTriggerEnter) etc.
    void SendTriggerEnter(Component& other);
    void SendTriggerExit(Component& other);
    void SendPreRender();
    void SendPostRender();

    // Lifecycle state, for engine modules and tests.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    static void Reflect(ClassBuilder<Behaviour>& c);

protected:
    Behaviour();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Component& /*other*/) {}
    virtual void OnTriggerExit(Component& /*other*/) {}
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}

private:
    friend class World;
    template <class>
    friend struct detail::ComponentTraits;

    TaskOwner owner() const { return static_cast<TaskOwner>(GetInstanceID()); }
    TaskScheduler* scheduler() const;
    bool CanHostWork(const char* what) const;

    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable called and not yet matched by OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyNotified_ = false;
    bool hostsWork_ = false;  // has started a task or invocation at some point
    int listIndex_[3] = {-1, -1, -1};
};

}  // namespace tessary
