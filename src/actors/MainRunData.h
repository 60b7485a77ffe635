#pragma once
// The run-track data authored on track pieces and read by the scripts:
//   MainRunMonster      per track point, which monsters to create and which to fight; hands the
//                       scripts a ready Lua table of it (GetMonsterDataLua)
//   MainRunTriggerItem  a trigger object carrying monster and box placements
//   MainRunPlayerTrigger reports every object the player's trigger volume touches
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaTable.h"

namespace tessary {

enum class MainRunTriggerType : int { Create = 1, Fight = 2, CreateAndFight = 3 };

struct MonsterCfg {
    int npcId = 0;
    Vector3 monsterTarget;
    friend bool operator==(const MonsterCfg&, const MonsterCfg&) = default;
    static void Reflect(ClassBuilder<MonsterCfg>& c);
};

// One track point's entry.
class MonsterData {
public:
    MainRunTriggerType triggerType = MainRunTriggerType::Create;
    int pointIndex = 0;
    int fogTriggerId = 0;
    std::vector<MonsterCfg> monsterCfg;

    int Count() const { return static_cast<int>(monsterCfg.size()); }
    static void Reflect(ClassBuilder<MonsterData>& c);
};

class MainRunMonster : public Behaviour {
    TESSARY_COMPONENT(MainRunMonster, Behaviour)

public:
    // Entries may be missing (null): they are skipped.
    std::vector<std::shared_ptr<MonsterData>> monsterData;

    int Count() const { return static_cast<int>(monsterData.size()); }
    // Null for an index out of range or a missing entry.
    std::shared_ptr<MonsterData> GetMonsterData(int index) const;
    // An empty table of the running script environment (invalid without one).
    static LuaTable NewTable();
    // {create = group, fight = group}; group = {count = n, [pointIndex] = {monster...}};
    // monster = {npcId = id, position = {x =, y =, z =}}.
    LuaTable GetMonsterDataLua() const;

    static void Reflect(ClassBuilder<MainRunMonster>& c);
};

namespace MainRun {

// A placement of a monster or a box.
struct MonsterData {
    int NpcId = 0;
    Vector3 Position;
    Vector3 EulerAngles;
    friend bool operator==(const MonsterData&, const MonsterData&) = default;
    static void Reflect(ClassBuilder<MonsterData>& c);
};

using BoxData = MonsterData;

class MainRunTriggerItem : public Behaviour {
    TESSARY_COMPONENT(MainRunTriggerItem, Behaviour)

public:
    int _triggerType = 0;
    std::vector<MonsterData> monsters;
    std::vector<BoxData> boxes;

    int TriggerType() const { return _triggerType; }
    std::vector<MonsterData> GetMonsters() const { return monsters; }
    std::vector<BoxData> GetBoxData() const { return boxes; }
    Transform* CacheTransform() const { return transform(); }

    static void Reflect(ClassBuilder<MainRunTriggerItem>& c);
};

}  // namespace MainRun

class MainRunPlayerTrigger : public Behaviour {
    TESSARY_COMPONENT(MainRunPlayerTrigger, Behaviour)

public:
    // Called with the scene object of every collider entering the player's volume.
    void SetTriggerAction(LuaFunction item) { action_ = std::move(item); }

    static void Reflect(ClassBuilder<MainRunPlayerTrigger>& c);

protected:
    void OnTriggerEnter(Component& other) override;

private:
    LuaFunction action_;
};

}  // namespace tessary
