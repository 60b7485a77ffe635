/*
 * Turns script calls into work on a hex map and its camera controller. Both are held by handles
 * that are resolved whenever a call needs them, so a missing one yields null, zero, false or no
 * action. Screen queries share CellUnderScreenPoint, which ends in the same world-position lookup
 * as GetHexCell. Path searches answer through a callback into onFindPathFinish, while the
 * neighbourhood queries are static and follow the links between cells without the map. The free
 * functions before Reflect turn raw cell pointers into handles for the scripts.
 */
#include "worldmap/slg/SLGEnter.h"

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexCellMapping.h"
#include "worldmap/hex/HexGrid.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMapFileLoad.h"
#include "worldmap/slg/SLGCameraController.h"

namespace tessary {

namespace {

constexpr const char* kLoadFailed = "提示加载失败,地图文件读取错误";
constexpr float kBgRayLength = 1000.0f;
// A mask with only bit 0 set. Only GetBgPositionByHexcell uses it; the ray for picking cells
// passes no mask.
constexpr int kBgLayerMask = 1;

// A linear search is enough here, since the lists hold a cell and at most two rings around it.
bool Contains(const std::vector<HexCell*>& cells, const HexCell* cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

bool SLGEnter::Load(const std::string& mapData, const Color& defaultColor) {
    HexMap* map = _hexMap.TryGet();
    // This text is the logged reason when there is no map, because || then skips LoadHexMapText
    // and nothing replaces it.
    std::string error = "SLGEnter has no _hexMap";
    if (!map || !LoadHexMapText(*map, mapData, defaultColor, error)) {
        Log::Error(kLoadFailed);
        Log::Warning("SLGEnter.Load: " + error);
        return false;
    }
    return true;
}

HexCell* SLGEnter::GetHexCell(const Vector3& position) const {
    const HexMap* map = _hexMap.TryGet();
    return map ? map->GetCell(position) : nullptr;
}

Vector3 SLGEnter::GetHexPosition(int x, int z) const {
    const HexMap* map = _hexMap.TryGet();
    const HexCell* cell = map ? map->GetCell(x, z) : nullptr;
    return cell ? cell->transform()->position() : Vector3::zero();
}

// The ray only supplies a world point; the cell comes from the map's lookup of that point, so a
// hit outside the map's cells can still give null. A missing camera is logged, a ray that hits
// nothing is not.
HexCell* SLGEnter::CellUnderScreenPoint(const Vector2& screenPos) const {
    const SLGCameraController* control = _cameraControl.TryGet();
    const Camera* camera = control ? control->_camera.TryGet() : nullptr;
    if (!camera) {
        Log::Error("SLG Main Camera is NULL.");
        return nullptr;
    }
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(screenPos), hit)) return nullptr;
    return GetHexCell(hit.point);
}

// A miss reads the same as cell (0, 0); callers that must tell them apart can use GetHitHexcell,
// which returns null on a miss.
Vector2 SLGEnter::GetHitHexCordination(const Vector2& screenPos) const {
    const HexCell* cell = CellUnderScreenPoint(screenPos);
    return cell ? Vector2(static_cast<float>(cell->x), static_cast<float>(cell->z)) : Vector2::zero();
}

HexCell* SLGEnter::GetHitHexcell(const Vector2& screenPos) const { return CellUnderScreenPoint(screenPos); }

Vector3 SLGEnter::GetHitHexPosition(const Vector2& screenPos) const {
    const HexCell* cell = CellUnderScreenPoint(screenPos);
    return cell ? cell->transform()->position() : Vector3::zero();
}

void SLGEnter::ShowEventColor(int eventId, const Color& color) {
    if (HexMap* map = _hexMap.TryGet()) map->ShowEventColor(eventId, color);
}

void SLGEnter::FindPath(HexCell* fromCell, HexCell* toCell, int maxSearch) {
    HexMap* map = _hexMap.TryGet();
    // Returns without calling onFindPathFinish, so a script waiting for an answer gets none.
    if (!fromCell || !toCell || !map) return;
    // The search may answer after this component is gone, so the callback captures a handle and
    // checks it instead of capturing `this`.
    const Handle<SLGEnter> self(this);
    map->FindPath(fromCell, toCell, maxSearch, [self](bool found, const std::vector<HexCell*>* path) {
        const SLGEnter* enter = self.TryGet();
        if (!enter) return;
        if (!path) {
            // Leaves out the second argument, which a Lua function then sees as nil.
            enter->onFindPathFinish.Call(found);
            return;
        }
        // The scripts get their own list of handles, so they can keep the path after the search's
        // vector of raw pointers has gone.
        const std::vector<Handle<HexCell>> cells(path->begin(), path->end());
        enter->onFindPathFinish.Call(found, cells);
    });
}

bool SLGEnter::IsNeighbor(const HexCell* curCell, const HexCell* neighborCell) {
    // The test on neighborCell matters at the map's edge: an empty slot resolves to null and would
    // otherwise compare equal to a null neighborCell.
    if (!curCell || !neighborCell) return false;
    // Only curCell's links are searched, so the answer relies on neighbours being linked both
    // ways.
    return std::any_of(curCell->Neighbors().begin(), curCell->Neighbors().end(),
                       [neighborCell](const Handle<HexCell>& n) { return n.TryGet() == neighborCell; });
}

HexMap* SLGEnter::GetHexMap() const { return _hexMap.TryGet(); }

HexGrid* SLGEnter::GetHexGrid(int w, int h) const {
    const HexMap* map = _hexMap.TryGet();
    return map ? map->GetHexGrid(w, h) : nullptr;
}

std::vector<HexCell*> SLGEnter::GetAllNeighborCells(HexCell* hexCell, int /*depth*/) {
    std::vector<HexCell*> result;
    if (!hexCell) return result;
    result.push_back(hexCell);
    for (const Handle<HexCell>& slot : hexCell->Neighbors()) {
        HexCell* n = slot.TryGet();
        // A neighbour added by an earlier expansion is skipped whole, so its own outer cells may
        // be absent. With two full rings the first slot adds 6 cells, the third 5 and the fifth 4,
        // while the second, fourth and sixth are skipped: 16 cells with the centre, not 19.
        if (!n || Contains(result, n)) continue;
        result.push_back(n);
        for (const Handle<HexCell>& outer : n->Neighbors()) {
            HexCell* m = outer.TryGet();
            if (m && !Contains(result, m)) result.push_back(m);
        }
    }
    return result;
}

// Works in two passes: it collects the masked neighbours in ring, then gathers the masked cells
// around each of them. The given cell is itself in the result if it is masked and has a masked
// neighbour linked back to it.
std::vector<HexCell*> SLGEnter::GetAllMaskedNeighborCells(HexCell* hexCell) {
    std::vector<HexCell*> result;
    if (!hexCell) return result;
    std::vector<HexCell*> ring;
    for (const Handle<HexCell>& slot : hexCell->Neighbors()) {
        HexCell* n = slot.TryGet();
        if (n && n->IsMasked) ring.push_back(n);
    }
    for (const HexCell* n : ring) {
        for (const Handle<HexCell>& outer : n->Neighbors()) {
            HexCell* m = outer.TryGet();
            if (m && m->IsMasked && !Contains(result, m)) result.push_back(m);
        }
    }
    // Ring cells that touch each other are therefore listed twice. If A, B and C are masked and
    // all touch, a query for A gives A, B and C once from the loop and then B and C again, five
    // entries in all.
    result.insert(result.end(), ring.begin(), ring.end());
    return result;
}

// Goes from the cell to a pixel through the main camera and from that pixel to the plane through
// the background camera, the same route a camera glide uses for its target. The result holds for
// where the cameras stand at the time of the call.
Vector3 SLGEnter::GetBgPositionByHexcell(int index) const {
    const HexMap* map = _hexMap.TryGet();
    const SLGCameraController* control = _cameraControl.TryGet();
    const Camera* main = control ? control->_camera.TryGet() : nullptr;
    const Camera* bg = control ? control->_bgCamera.TryGet() : nullptr;
    // The cameras are checked before the map and the index, so only a missing camera is logged; a
    // missing map, an unknown index or a missed ray gives zero silently.
    if (!main || !bg) {
        Log::Error("SLG Main Camera is NULL.");
        return Vector3::zero();
    }
    const HexCell* cell = map ? map->GetCell(index) : nullptr;
    if (!cell) return Vector3::zero();
    RaycastHit hit;
    const Ray ray = bg->ScreenPointToRay(main->WorldToScreenPoint(cell->transform()->position()));
    if (!Physics::Raycast(ray, hit, kBgRayLength, kBgLayerMask)) return Vector3::zero();
    return {hit.point.x, 0.0f, hit.point.z};
}

void SLGEnter::GeneralCellMapping(const std::string& fileName, int countX, int countZ,
                                  const Vector3& firstCellPosition) {
    HexMap* map = _hexMap.TryGet();
    const SLGCameraController* control = _cameraControl.TryGet();
    // Only the map is required here; without a camera controller the cameras are passed on as
    // null.
    if (!Application::Current().isEditor() || !map) return;
    HexCellMapping::GeneralCellMapping(*map, control ? control->GetMainCamera() : nullptr,
                                       control ? control->GetBgCamera() : nullptr, fileName, countX, countZ,
                                       firstCellPosition);
}

void SLGEnter::GeneralSocialCellMapping(const std::string& fileName) {
    HexMap* map = _hexMap.TryGet();
    const SLGCameraController* control = _cameraControl.TryGet();
    if (!Application::Current().isEditor() || !map) return;
    HexCellMapping::GeneralSocialCellMapping(*map, control ? control->GetMainCamera() : nullptr,
                                             control ? control->GetBgCamera() : nullptr, fileName);
}

void SLGEnter::ShowHexCellColor(int /*x*/, int /*z*/, const Color& /*color*/) {}

namespace {
// Scripts may hold a result for longer than the cells exist; a handle can be tested for that, a
// raw pointer cannot.
std::vector<Handle<HexCell>> Handles(const std::vector<HexCell*>& cells) {
    return std::vector<Handle<HexCell>>(cells.begin(), cells.end());
}
// The unnamed SLGEnter parameter takes the object the script calls on, which lets a static
// function be registered like a member method.
std::vector<Handle<HexCell>> Neighbours(const SLGEnter&, HexCell* cell, int depth) {
    return Handles(SLGEnter::GetAllNeighborCells(cell, depth));
}
std::vector<Handle<HexCell>> MaskedNeighbours(const SLGEnter&, HexCell* cell) {
    return Handles(SLGEnter::GetAllMaskedNeighborCells(cell));
}
bool AreNeighbours(const SLGEnter&, HexCell* a, HexCell* b) { return SLGEnter::IsNeighbor(a, b); }
}  // namespace

// The strings are the names scripts use, odd spellings such as GetHitHexCordination included, so
// renaming a C++ member must leave them as they are.
void SLGEnter::Reflect(ClassBuilder<SLGEnter>& c) {
    c.Doc("The world map's entry point: map loading, cell queries, event colouring and path searches.");
    c.Field("_hexMap", &SLGEnter::_hexMap).Doc("the map");
    c.Field("_cameraControl", &SLGEnter::_cameraControl)
        .Doc("the camera controller whose cameras screen queries use");
    c.Field("onFindPathFinish", &SLGEnter::onFindPathFinish)
        .Doc(
            "called with (found, path) for every block's answer to FindPath; path nil when nothing was "
            "found");
    c.Method("Load", &SLGEnter::Load)
        .Args({"mapData", "defaultColor"})
        .Doc("builds the map from its text; false (the loaded map kept) for a text that is not a usable map");
    c.Method("GetHexCell", &SLGEnter::GetHexCell)
        .Args({"position"})
        .Doc("cell under a world position, or nil");
    c.Method("GetHexPosition", &SLGEnter::GetHexPosition).Args({"x", "z"});
    c.Method("GetHitHexCordination", &SLGEnter::GetHitHexCordination).Args({"screenPos"});
    c.Method("GetHitHexcell", &SLGEnter::GetHitHexcell).Args({"screenPos"});
    c.Method("GetHitHexPosition", &SLGEnter::GetHitHexPosition).Args({"screenPos"});
    c.Method("ShowEventColor", &SLGEnter::ShowEventColor).Args({"eventId", "color"});
    c.Method("FindPath", &SLGEnter::FindPath).Args({"fromCell", "toCell", "maxSearch"});
    c.Method("IsNeighbor", &AreNeighbours).Args({"curCell", "neighborCell"});
    c.Method("GetHexMap", &SLGEnter::GetHexMap);
    c.Method("GetHexGrid", &SLGEnter::GetHexGrid).Args({"w", "h"});
    // Registered through the wrapper because the static function returns raw pointers, while
    // scripts are given handles.
    c.Method("GetAllNeighborCells", &Neighbours).Args({"hexCell", "depth"});
    c.Method("GetAllMaskedNeighborCells", &MaskedNeighbours).Args({"hexCell"});
    c.Method("GetBgPositionByHexcell", &SLGEnter::GetBgPositionByHexcell).Args({"index"});
    c.Method("GeneralCellMapping", &SLGEnter::GeneralCellMapping)
        .Args({"fileName", "countX", "countZ", "firstCellPosition"})
        .Doc("editor only: the background tile under each cell of block [0, 0], saved as JSON");
    c.Method("GeneralSocialCellMapping", &SLGEnter::GeneralSocialCellMapping)
        .Args({"fileName"})
        .Doc("editor only: the background point under each cell of block [0, 0], saved as JSON");
    c.Method("ShowHexCellColor", &SLGEnter::ShowHexCellColor).Args({"x", "z", "color"}).Doc("has no effect");
}

}  // namespace tessary
