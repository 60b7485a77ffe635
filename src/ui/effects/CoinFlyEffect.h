#pragma once
// CoinFlyEffect: a coin burst. For a random number of waves it creates one coin per lane from
// coins[j], scatters it around startPos[j] and sends it (through its CoinFlyCell) on a two-hop
// flight to targetPos[j], at most one coin per frame. A lane without its template or anchors is
// skipped. onFlyEnd (optional) is called once per burst, when the burst has created its last coin
// and every coin it launched has ended its flight (landed, killed, or destroyed by other code).
#include <optional>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/tasks/Task.h"

namespace tessary {

class CoinFlyCell;
class SceneObject;
class Transform;

// An integer range drawn with the engine's rule: [Min, Max), equal bounds give Min.
struct RangeType {
    int Min = 0;
    int Max = 0;
    int Draw() const;

    friend bool operator==(const RangeType&, const RangeType&) = default;
    static void Reflect(ClassBuilder<RangeType>& c);
};

class CoinFlyEffect : public Behaviour {
    TESSARY_COMPONENT(CoinFlyEffect, Behaviour)

public:
    static void Reflect(ClassBuilder<CoinFlyEffect>& c);

    void StartAni();
    void StopAni();
    bool IsPlaying() const { return ani.has_value(); }
    int LaunchedCount() const { return static_cast<int>(coinFlyCells.size()); }

    std::vector<Handle<SceneObject>> coins;
    std::vector<Handle<Transform>> startPos;
    std::vector<Handle<Transform>> targetPos;
    RangeType coinCount;
    RangeType diffusion;
    RangeType rangePosX;
    RangeType rangePosY;
    float speed = 0.35f;
    std::optional<TaskHandle> ani;
    std::vector<Handle<CoinFlyCell>> coinFlyCells;
    LuaFunction onFlyEnd;

protected:
    void Update() override;
    void OnDisable() override { StopAni(); }
    void OnDestroy() override { StopAni(); }

private:
    Task _BoombToCollectCurrency();
    bool LaunchCoin(std::size_t lane);
    void ReportEnd();

    std::vector<Handle<CoinFlyCell>> burstCells_;  // the cells of the newest burst
    bool awaitingEnd_ = false;                      // its coins are created; some may still fly
};

}  // namespace tessary
