#pragma once
// The pieces of the scrolling hook (run) scenes:
//   HookData       a track piece: its monster data, its waypoint path (found among its children on
//                  first use) and the navigation surfaces below it, rebuilt together by Build()
//   HookPieceData  a piece's length, monster data and path (PathName, PathCount)
//   HookPathIndex  an object placed on waypoint n of a path, n being its own name
//   BuildNavMesh   a navigation surface that registers with the HookData above it
#include <string>
#include <vector>

#include "actors/MainRunData.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class BuildNavMesh;
class NavMeshSurface;
class WaypointPath;

class HookData : public Behaviour {
    TESSARY_COMPONENT(HookData, Behaviour)

public:
    Handle<MainRunMonster> MonsterData;
    std::vector<Handle<BuildNavMesh>> buildNavMeshes;

    WaypointPath* PathManager();
    void RegisterBuildNavMesh(BuildNavMesh* b);
    void Build();

    static void Reflect(ClassBuilder<HookData>& c);

private:
    Handle<WaypointPath> path_;
};

class HookPieceData : public Behaviour {
    TESSARY_COMPONENT(HookPieceData, Behaviour)

public:
    float Length = 0.0f;
    Handle<MainRunMonster> MonsterData;
    Handle<WaypointPath> path;

    std::string PathName() const;
    int PathCount() const;

    static void Reflect(ClassBuilder<HookPieceData>& c);
};

class HookPathIndex : public Behaviour {
    TESSARY_COMPONENT(HookPathIndex, Behaviour)

public:
    Handle<WaypointPath> PathManager;
    MainRunTriggerType triggerType = MainRunTriggerType::Create;

    // Moves the object to the waypoint its name gives; a bad name logs and leaves it in place.
    void FollowPathPoint();

    static void Reflect(ClassBuilder<HookPathIndex>& c);
};

class BuildNavMesh : public Behaviour {
    TESSARY_COMPONENT(BuildNavMesh, Behaviour)

public:
    Handle<NavMeshSurface> surface;

    // Drops the surface's data and bakes it again.
    void Build();

    static void Reflect(ClassBuilder<BuildNavMesh>& c);

protected:
    void Awake() override;
};

}  // namespace tessary
