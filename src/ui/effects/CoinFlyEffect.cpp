/*
 * Plays a burst of flying coins and reports when it is over. StartAni starts a coroutine that
 * launches coins wave by wave, and ani stays set while it is launching. When it finishes, or
 * StopAni cuts it short, awaitingEnd_ is set; Update then waits until no cell in burstCells_ is
 * flying and calls ReportEnd. coinFlyCells collects launched coins until StopAni clears it, while
 * burstCells_ starts afresh with each burst.
 */
#include "ui/effects/CoinFlyEffect.h"

#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/random/Random.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"
#include "ui/effects/CoinFlyCell.h"

namespace tessary {

// Max is exclusive: Min 3 and Max 6 give 3, 4 or 5.
int RangeType::Draw() const { return Random::Default().Range(Min, Max); }

void CoinFlyEffect::StartAni() {
    if (ani) return;
    burstCells_.clear();
    awaitingEnd_ = false;
    const TaskHandle task = StartCoroutine(_BoombToCollectCurrency());
    // A burst with nothing to create has already ended inside StartCoroutine.
    if (IsCoroutineRunning(task)) ani = task;
}

// Acts only while coins are still being launched; after that ani is empty and the coins in flight
// finish on their own.
void CoinFlyEffect::StopAni() {
    if (!ani) return;
    if (IsCoroutineRunning(*ani)) StopCoroutine(*ani);
    ani.reset();
    for (const Handle<CoinFlyCell>& handle : coinFlyCells) {
        if (CoinFlyCell* cell = handle.TryGet()) cell->KillCellFly();
    }
    coinFlyCells.clear();
    // A stopped coroutine doesn't reach its last lines, so the end is flagged here. onFlyEnd then
    // runs from Update, not inside StopAni.
    awaitingEnd_ = true;
}

// lane must be below coins.size(); startPos and targetPos may be shorter. False means that nothing
// was created for this lane.
bool CoinFlyEffect::LaunchCoin(std::size_t lane) {
    SceneObject* original = coins[lane].TryGet();
    Transform* start = lane < startPos.size() ? startPos[lane].TryGet() : nullptr;
    Transform* target = lane < targetPos.size() ? targetPos[lane].TryGet() : nullptr;
    if (!original || !start || !target) return false;
    SceneObject* copy = world()->Instantiate(*original, Vector3(0, 0, 0), Quaternion::identity());
    copy->SetActive(true);
    Transform* t = copy->transform();
    t->SetParent(start, true);
    // Scale and position are set after parenting, so they are relative to the start anchor.
    t->SetLocalScale(Vector3(1, 1, 1));
    const int dx = diffusion.Draw();
    const int dy = diffusion.Draw();
    t->SetLocalPosition(Vector3(static_cast<float>(dx), static_cast<float>(dy), 0));
    if (CoinFlyCell* cell = copy->GetComponent<CoinFlyCell>()) {
        const Vector3 local = t->localPosition();
        // With the coin scattered to (10, -5) and draws of 30 and 40, the first hop ends at (40,
        // 35, 0).
        const Vector3 firstHop(local.x + static_cast<float>(rangePosX.Draw()),
                               local.y + static_cast<float>(rangePosY.Draw()), 0.0f);
        // The cell tweens local positions under start, so the target's world position is converted
        // to that space. It is read once at launch; a target that moves later isn't followed.
        const Vector3 landing = start->InverseTransformPoint(target->position());
        cell->ToFlyCell({firstHop, landing}, speed);
        coinFlyCells.emplace_back(cell);
        burstCells_.emplace_back(cell);
    }
    return true;
}

// Launches at most one coin per frame: 3 waves over 2 complete lanes give 6 coins. A draw of 0
// waves goes straight to the end.
Task CoinFlyEffect::_BoombToCollectCurrency() {
    const int waves = coinCount.Draw();
    bool reported = false;
    for (int wave = 0; wave < waves; ++wave) {
        for (std::size_t lane = 0; lane < coins.size(); ++lane) {
            if (!LaunchCoin(lane)) {
                // One warning per burst, naming the first lane skipped.
                if (!reported) {
                    Log::WarningF("CoinFlyEffect: lane {0} has no coin template, start or target; it is skipped",
                                  lane);
                    reported = true;
                }
                // A skipped lane doesn't use up a frame. If no lane can launch, the coroutine
                // never suspends and ends inside StartCoroutine.
                continue;
            }
            co_await NextFrame{};
        }
    }
    ani.reset();
    awaitingEnd_ = true;
}

void CoinFlyEffect::Update() {
    if (!awaitingEnd_ || ani) return;
    for (const Handle<CoinFlyCell>& handle : burstCells_) {
        const CoinFlyCell* cell = handle.TryGet();
        // A cell that no longer exists counts as landed, since a coin is destroyed when its flight
        // ends.
        if (cell && cell->IsFlying()) return;
    }
    ReportEnd();
}

void CoinFlyEffect::ReportEnd() {
    // The state is cleared before the callback, so onFlyEnd can call StartAni without the new
    // burst's state being wiped.
    awaitingEnd_ = false;
    burstCells_.clear();
    if (onFlyEnd) onFlyEnd.Call(this);
}

void RangeType::Reflect(ClassBuilder<RangeType>& c) {
    c.ValueType().Doc("An integer range [Min, Max); equal bounds give Min.");
    c.Constructor<>();
    c.Field("Min", &RangeType::Min);
    c.Field("Max", &RangeType::Max);
}

// coins, startPos and targetPos are parallel lists: the same index in each describes one lane.
void CoinFlyEffect::Reflect(ClassBuilder<CoinFlyEffect>& c) {
    c.Doc("A coin burst: waves of coins per lane flying from start anchors to target anchors.");
    c.Field("coins", &CoinFlyEffect::coins).Doc("one coin template per lane");
    c.Field("startPos", &CoinFlyEffect::startPos).Doc("start anchor of each lane (the coins' parent)");
    c.Field("targetPos", &CoinFlyEffect::targetPos).Doc("target anchor of each lane");
    c.Field("coinCount", &CoinFlyEffect::coinCount).Doc("waves of one burst");
    c.Field("diffusion", &CoinFlyEffect::diffusion).Doc("scatter offset on each axis");
    c.Field("rangePosX", &CoinFlyEffect::rangePosX).Doc("x offset of the first hop");
    c.Field("rangePosY", &CoinFlyEffect::rangePosY).Doc("y offset of the first hop");
    c.Field("speed", &CoinFlyEffect::speed).Doc("seconds of each hop");
    c.Field("onFlyEnd", &CoinFlyEffect::onFlyEnd).Doc("(effect), once per burst after its last coin ended");
    c.Method("StartAni", &CoinFlyEffect::StartAni);
    c.Method("StopAni", &CoinFlyEffect::StopAni);
    c.Property("IsPlaying", &CoinFlyEffect::IsPlaying);
    c.Property("LaunchedCount", &CoinFlyEffect::LaunchedCount).Doc("coins launched since the last StopAni");
}

}  // namespace tessary
