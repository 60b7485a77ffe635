/*
 * Adds an enabled flag to components and lets them run coroutines and delayed calls on the task
 * scheduler of their world. New work has to pass CanHostWork and is then started under owner(),
 * which later lets it be stopped or queried as a group. hostsWork_ remembers that work was
 * started, so a behaviour that has started none can skip some scheduler searches. Trigger and
 * render callbacks go out through a guard, and only while the behaviour is active and enabled.
 */
#include "platform/scene/Behaviour.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"

namespace tessary {

ComponentType& Behaviour::StaticType() {
    // Being a function-local static, the type is built on first use, and the call in its arguments
    // makes sure the Component type exists before it.
    static ComponentType type("Behaviour", &Component::StaticType(), nullptr, 0);
    return type;
}

Behaviour::Behaviour() { isBehaviour_ = true; }

void Behaviour::SetEnabled(bool enabled) {
    // Returning on an unchanged value means the world hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored before this call, so isActiveAndEnabled already gives the new answer
    // while the world reacts. Without a world only the flag changes.
    if (World* w = world()) w->BehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !IsDestroyed() && sceneObject_ && sceneObject_->activeInHierarchy();
}

TaskScheduler* Behaviour::scheduler() const {
    World* w = world();
    return w ? &w->tasks() : nullptr;
}

// Decides whether new work may start and logs the reason when it may not. enabled_ is not tested,
// so a disabled behaviour on an active object can still start coroutines and delayed calls.
bool Behaviour::CanHostWork(const char* what) const {
    // This check comes first because the next one dereferences sceneObject_.
    if (IsBeingDestroyed() || destroyNotified_ || !sceneObject_) {
        Log::Warning(Format("{0} ignored: the behaviour on '{1}' is being destroyed", what, name()));
        return false;
    }
    if (!sceneObject_->activeInHierarchy()) {
        // The string_view makes this compare the text; comparing the bare pointers would not.
        if (std::string_view(what) == "StartCoroutine") {
            Log::Error(
                Format("Coroutine couldn't be started because the game object '{0}' is inactive!", name()));
        } else {
            Log::Warning(Format("{0} ignored: the game object '{1}' is inactive", what, name()));
        }
        return false;
    }
    return true;
}

TaskHandle Behaviour::StartCoroutine(Task task) {
    // An invalid task returns an empty handle without a log entry, since CanHostWork is then not
    // called.
    if (!task.IsValid() || !CanHostWork("StartCoroutine")) return {};
    hostsWork_ = true;
    return scheduler()->Start(std::move(task), owner());
}

void Behaviour::StopCoroutine(TaskHandle handle) {
    if (TaskScheduler* s = scheduler()) s->Stop(handle);
}

void Behaviour::StopAllCoroutines() {
    TaskScheduler* s = scheduler();
    // The flag means that work was started at some time, not that some is still running, so the
    // scheduler has the final word.
    if (s && hostsWork_) s->StopAll(owner());
}

bool Behaviour::IsCoroutineRunning(TaskHandle handle) const {
    TaskScheduler* s = scheduler();
    return s && s->IsRunning(handle);
}

InvokeHandle Behaviour::Invoke(std::function<void()> fn, double delaySeconds) {
    if (!fn || !CanHostWork("Invoke")) return {};
    hostsWork_ = true;
    return scheduler()->Invoke(owner(), std::move(fn), delaySeconds);
}

InvokeHandle Behaviour::InvokeRepeating(std::function<void()> fn, double delaySeconds,
                                        double intervalSeconds) {
    if (!fn || !CanHostWork("InvokeRepeating")) return {};
    hostsWork_ = true;
    return scheduler()->InvokeRepeating(owner(), std::move(fn), delaySeconds, intervalSeconds);
}

namespace {

// A call of the message `name` on the behaviour behind `self`, skipped once it is gone.
std::function<void()> MessageCall(Handle<Behaviour> self, const MessageFn& message) {
    // The call runs later, when the behaviour may be gone, so the lambda holds a handle to it
    // instead of a raw pointer, and its own copy of the message.
    return [self, message] {
        if (Behaviour* b = self.TryGet()) message(*b, MessageArg{});
    };
}

}  // namespace

InvokeHandle Behaviour::Invoke(std::string_view methodName, double delaySeconds) {
    // The name is looked up before CanHostWork, so an unknown method is reported as an error even
    // on an inactive object.
    const MessageFn* message = Type().FindMessage(methodName);
    if (!message) {
        Log::Error(Format("Trying to Invoke method: {0}.{1} couldn't be called.", TypeName(), methodName));
        return {};
    }
    if (!CanHostWork("Invoke")) return {};
    hostsWork_ = true;
    // The method name goes along as an owned string, since the text behind the view may not
    // outlive this call. Work started from a function object passes no name.
    return scheduler()->Invoke(owner(), MessageCall(Handle<Behaviour>(this), *message), delaySeconds,
                               std::string(methodName));
}

InvokeHandle Behaviour::InvokeRepeating(std::string_view methodName, double delaySeconds,
                                        double intervalSeconds) {
    const MessageFn* message = Type().FindMessage(methodName);
    if (!message) {
        Log::Error(Format("Trying to Invoke method: {0}.{1} couldn't be called.", TypeName(), methodName));
        return {};
    }
    if (!CanHostWork("InvokeRepeating")) return {};
    hostsWork_ = true;
    return scheduler()->InvokeRepeating(owner(), MessageCall(Handle<Behaviour>(this), *message), delaySeconds,
                                        intervalSeconds, std::string(methodName));
}

void Behaviour::CancelInvoke() {
    if (TaskScheduler* s = scheduler()) s->CancelInvoke(owner());
}

void Behaviour::CancelInvoke(std::string_view methodName) {
    if (TaskScheduler* s = scheduler()) s->CancelInvoke(owner(), methodName);
}

void Behaviour::CancelInvoke(InvokeHandle handle) {
    if (TaskScheduler* s = scheduler()) s->CancelInvoke(handle);
}

bool Behaviour::IsInvoking() const {
    TaskScheduler* s = scheduler();
    // Without a scheduler, or before any work was started, the answer is false and no search is
    // made.
    return s && hostsWork_ && s->IsInvoking(owner());
}

bool Behaviour::IsInvoking(std::string_view methodName) const {
    TaskScheduler* s = scheduler();
    return s && hostsWork_ && s->IsInvoking(owner(), methodName);
}

void Behaviour::SendTriggerEnter(Component& other) {
    // The state is tested at each delivery, so a behaviour that was disabled by an earlier
    // callback does not receive this one.
    if (isActiveAndEnabled()) detail::CallGuarded([&] { OnTriggerEnter(other); });
}

void Behaviour::SendTriggerExit(Component& other) {
    if (isActiveAndEnabled()) detail::CallGuarded([&] { OnTriggerExit(other); });
}

void Behaviour::SendPreRender() {
    if (isActiveAndEnabled()) detail::CallGuarded([&] { OnPreRender(); });
}

void Behaviour::SendPostRender() {
    if (isActiveAndEnabled()) detail::CallGuarded([&] { OnPostRender(); });
}

// ---- reflection

void Behaviour::Reflect(ClassBuilder<Behaviour>& c) {
    c.Base<Component>().Doc("A component with an enabled flag and the lifecycle callbacks.");
    // Copied by Instantiate (scene files keep it beside the fields, as "enabled").
    c.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled).Usage(kUsageScript | kUsageClone);
    // Registered without a setter, because the value is derived from the flag and the scene
    // object.
    c.Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
    c.Method("StopAllCoroutines", &Behaviour::StopAllCoroutines);
    // The cast selects the overload without arguments; the bare name would be ambiguous among the
    // three.
    c.Method("CancelInvoke", static_cast<void (Behaviour::*)()>(&Behaviour::CancelInvoke));
    c.Method("IsInvoking", static_cast<bool (Behaviour::*)() const>(&Behaviour::IsInvoking));
}

}  // namespace tessary
