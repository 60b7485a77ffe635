/*
 * Gives track pieces their waypoint path and rebuilds their navigation surfaces on demand. Each
 * BuildNavMesh finds its HookData up the hierarchy in Awake and adds itself to that list;
 * HookData::Build later walks the list, so surfaces that have not woken yet are not rebuilt. The
 * links between components are handles, tested before each use, so a destroyed path or surface is
 * passed over. HookPathIndex works on its own, reading a waypoint number out of its object's name.
 */
#include "actors/HookData.h"

#include <charconv>

#include "platform/log/Log.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/path/WaypointPath.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary {

WaypointPath* HookData::PathManager() {
    // The search runs again whenever the handle is empty, so a path added later or replacing a
    // destroyed one is still found. Callers must expect null when there is none.
    if (!path_.TryGet()) path_ = sceneObject()->GetComponentInChildren<WaypointPath>(true);
    return path_.TryGet();
}

void HookData::RegisterBuildNavMesh(BuildNavMesh* b) {
    // Duplicates are not filtered: a surface registered twice is baked twice by Build.
    if (b) buildNavMeshes.emplace_back(b);
}

void HookData::Build() {
    for (const auto& b : buildNavMeshes)
        if (BuildNavMesh* mesh = b.TryGet()) mesh->Build();
}

// An unset or destroyed path reads as an empty name here and as 0 in PathCount, so scripts can ask
// without checking first.
std::string HookPieceData::PathName() const {
    const WaypointPath* p = path.TryGet();
    return p ? p->sceneObject()->name() : std::string();
}

int HookPieceData::PathCount() const {
    const WaypointPath* p = path.TryGet();
    return p ? p->count() : 0;
}

void HookPathIndex::FollowPathPoint() {
    const WaypointPath* p = PathManager.TryGet();
    if (!p) return;
    const std::string& name = sceneObject()->name();
    int n = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be the number. With 5 waypoints "0" to "4" pass; "5" and "-1" parse but
    // are out of range, "3a" stops before the end, and an empty name or " 3" does not parse at
    // all.
    if (ec == std::errc() && end == name.data() + name.size() && n >= 0 && n < p->count()) {
        transform()->SetPosition(p->GetWaypoint(n));
        return;
    }
    Log::ErrorF("此节点的名称错误。 应该使用  [0 - {0}] 范围的数作为名称", p->count() - 1);
}

void BuildNavMesh::Awake() {
    // Replaces whatever surface was authored with the one on this object. Without a HookData
    // above, the surface is rebuilt only by direct calls to Build.
    surface = sceneObject()->GetComponent<NavMeshSurface>();
    if (HookData* data = sceneObject()->GetComponentInParent<HookData>(true)) data->RegisterBuildNavMesh(this);
}

void BuildNavMesh::Build() {
    NavMeshSurface* s = surface.TryGet();
    if (!s) return;
    // The old data goes before the bake, so a failed bake leaves the surface without it.
    s->RemoveData();
    if (!s->BuildNavMesh()) Log::WarningF("BuildNavMesh: {0}", s->lastError());
}

void HookData::Reflect(ClassBuilder<HookData>& c) {
    c.Doc("A hook-scene track piece: monster data, waypoint path and its navigation surfaces.");
    c.Field("MonsterData", &HookData::MonsterData);
    // Reading this property runs the child search when no path is cached.
    c.Property("PathManager", &HookData::PathManager).Doc("the waypoint path among the children");
    c.Method("RegisterBuildNavMesh", &HookData::RegisterBuildNavMesh).Args({"b"});
    c.Method("Build", &HookData::Build).Doc("rebuilds every registered surface in registration order");
}

void HookPieceData::Reflect(ClassBuilder<HookPieceData>& c) {
    c.Doc("A track piece's length, monster data and waypoint path.");
    c.Field("Length", &HookPieceData::Length);
    c.Field("MonsterData", &HookPieceData::MonsterData);
    c.Field("path", &HookPieceData::path);
    c.Property("PathName", &HookPieceData::PathName);
    c.Property("PathCount", &HookPieceData::PathCount);
}

void HookPathIndex::Reflect(ClassBuilder<HookPathIndex>& c) {
    c.Doc("An object placed on the waypoint its name gives.");
    c.Field("PathManager", &HookPathIndex::PathManager);
    c.Field("triggerType", &HookPathIndex::triggerType);
    c.Method("FollowPathPoint", &HookPathIndex::FollowPathPoint);
}

void BuildNavMesh::Reflect(ClassBuilder<BuildNavMesh>& c) {
    c.Doc("A navigation surface rebuilt at run time by the HookData above it.");
    c.Field("surface", &BuildNavMesh::surface);
    c.Method("Build", &BuildNavMesh::Build);
}

}  // namespace tessary
