/*
 * Holds delayed script actions in one static schedule: the map owns the actions and decides which
 * are still pending, while the heap only finds the due ones quickly. Execute adds to both, but
 * Cancel erases from the map alone, so Advance checks each popped id against the map. Update calls
 * Advance at most once per frame number.
 */
#include "script/EventDelay.h"

#include <algorithm>
#include <functional>

#include "platform/reflect/ClassBuilder.h"
#include "platform/time/Time.h"

namespace tessary {

namespace {

using DueEntry = std::pair<double, int>;  // (due clock, id)

struct Schedule {
    double clock = 0;
    std::map<int, EventDelay::Item> items;  // by id: schedule order
    std::vector<DueEntry> heap;             // min-heap on due time
    std::vector<int> dueScratch;
    int frames = 0;
    long long lastFrame = -1;
};

Schedule& TheSchedule() {
    static Schedule schedule;
    return schedule;
}

// Puts the earliest due time at the front of the heap. Every heap call has to use this same order.
constexpr auto kLater = std::greater<DueEntry>();

void Sweep(Schedule& s) {
    // Rebuilds only when more than half of the heap is stale: with 10 pending actions, 20 heap
    // entries are left alone and 21 are rebuilt from the map.
    if (s.heap.size() <= 2 * s.items.size()) return;
    s.heap.clear();
    for (const auto& [id, item] : s.items) s.heap.emplace_back(item.start + item.time_, id);
    std::make_heap(s.heap.begin(), s.heap.end(), kLater);
}

}  // namespace

int EventDelay::Execute(LuaFunction action, double time) {
    Schedule& s = TheSchedule();
    ++eventid;
    Item item;
    item.action = std::move(action);
    item.time_ = time == 0 ? 18.0 : time;
    item.start = s.clock;
    item.actionid = eventid;
    // At clock 100, a time of 2.5 is due at 102.5 and a time of 0 at 118.
    s.heap.emplace_back(item.start + item.time_, eventid);
    std::push_heap(s.heap.begin(), s.heap.end(), kLater);
    s.items.insert_or_assign(eventid, std::move(item));
    return eventid;
}

void EventDelay::Cancel(int actionid) {
    Schedule& s = TheSchedule();
    const auto it = s.items.find(actionid);
    if (it == s.items.end()) return;
    it->second.action.Release();
    s.items.erase(it);
}

void EventDelay::Advance(double deltaTime) {
    Schedule& s = TheSchedule();
    s.clock += deltaTime;
    // The due set first, so nothing an action does changes this pass.
    std::vector<int> due;
    // The vector is taken out of the schedule so that an action calling Reset cannot touch the
    // list being walked. It is handed back afterwards to reuse its memory.
    due.swap(s.dueScratch);
    due.clear();
    while (!s.heap.empty() && s.heap.front().first <= s.clock) {
        std::pop_heap(s.heap.begin(), s.heap.end(), kLater);
        const int id = s.heap.back().second;
        s.heap.pop_back();
        if (s.items.contains(id)) due.push_back(id);
    }
    // Schedule order beats due time within a pass: if id 9 was due at 5.0 and id 3 at 5.2, a pass
    // reaching 6.0 runs 3 first.
    std::sort(due.begin(), due.end());
    for (const int id : due) {
        const auto it = s.items.find(id);
        if (it == s.items.end()) continue;  // cancelled by an earlier action of this pass
        // The action leaves the map before it runs, so it may cancel its own id or schedule more
        // without invalidating anything used here.
        LuaFunction action = std::move(it->second.action);
        s.items.erase(it);
        if (action) action.Call();
        action.Release();
    }
    due.swap(s.dueScratch);
    if (++s.frames > cleartime) {
        s.frames = 0;
        Sweep(s);
    }
}

std::size_t EventDelay::PendingCount() { return TheSchedule().items.size(); }

double EventDelay::WaitedTime(int actionid) {
    const Schedule& s = TheSchedule();
    const auto it = s.items.find(actionid);
    return it == s.items.end() ? -1.0 : s.clock - it->second.start;
}

void EventDelay::Reset() {
    Schedule& s = TheSchedule();
    for (auto& [id, item] : s.items) item.action.Release();
    // The clock restarts at 0, but eventid keeps counting, so an id kept from before does not
    // match a new action.
    s = Schedule{};
}

void EventDelay::Update() {
    Schedule& s = TheSchedule();
    const long long frame = Time::frameCount();
    if (frame == s.lastFrame) return;  // another EventDelay ran this frame's pass
    s.lastFrame = frame;
    Advance(Time::deltaTime());
}

void EventDelay::Reflect(ClassBuilder<EventDelay>& c) {
    c.Doc("Runs script functions once after a delay of game time.");
    c.StaticField("eventid", &EventDelay::eventid).Doc("the last id handed out");
    c.StaticField("cleartime", &EventDelay::cleartime).Doc("frames between sweeps");
    c.StaticMethod("Execute", &EventDelay::Execute)
        .Args({"action", "time"})
        .Doc("action() once after time seconds (0: 18 seconds); returns its id");
    c.StaticMethod("Cancel", &EventDelay::Cancel).Args({"actionid"});
}

}  // namespace tessary
