/*
 * Finds what lies on the background behind each cell of a hex grid. A cell's position is projected
 * to the screen by the main camera, and a ray from the background camera through that same screen
 * point gives the hit. MapTile and MapPoint turn a hit into a record, and both the immediate
 * builders and the frame-by-frame tasks use them. Cells without a usable hit get no record, so a
 * list can be shorter than the grid and must be read by CellIndex, not by position.
 */
#include "worldmap/hex/HexCellMapping.h"

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Waits.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexGrid.h"
#include "worldmap/hex/HexMap.h"

namespace tessary {
namespace {

// A background farther away than this along the ray counts as no hit.
constexpr float kBackgroundRayLength = 1000.0f;
constexpr int kBackgroundLayerMask = 1;  // layer 0 only

// Empty when the hit has no collider or scene object. ParseBgTileName refuses an empty name, so
// such a hit adds no item.
std::string HitName(const RaycastHit& hit) {
    const Collider* collider = hit.colliderPtr();
    return collider && collider->sceneObject() ? collider->sceneObject()->name() : std::string();
}

// One cell of the tile mapping: appends the item when the hit tile is named by four integers.
void MapTile(const HexCell& cell, const Camera& main, const Camera& bg, BgMapConfig& config, bool logHits) {
    RaycastHit hit;
    if (!HexCellMapping::BackgroundUnderCell(cell, main, bg, hit)) return;
    const std::string name = HitName(hit);
    if (logHits) Log::Info(name);
    BgMapConfigItem item;
    // Other objects on the layer can be hit as well; a name that is not a tile's leaves the cell
    // without an item.
    if (!ParseBgTileName(name, item)) return;
    // Set after parsing, which leaves it 0. A hit on "0+3+12+7" under cell 41 gives BgIndex 0,
    // MatId 3, X 12, Z 7 and CellIndex 41.
    item.CellIndex = cell.i;
    config.BgMapConfigItems.push_back(item);
}

// Takes any hit on the layer, whatever the object is called, since only the place matters here.
void MapPoint(const HexCell& cell, const Camera& main, const Camera& bg, SLGCellToBgData& data, bool logHits) {
    RaycastHit hit;
    if (!HexCellMapping::BackgroundUnderCell(cell, main, bg, hit)) return;
    // The height of the hit is dropped: (3.5, 0.2, 8) under cell 4 is stored as cell 4 with (3.5,
    // 0, 8).
    const Vector3 point{hit.point.x, 0.0f, hit.point.z};
    if (logHits) Log::InfoF("({0}, {1}, {2})", point.x, point.y, point.z);
    data.SLGCellToBgDataItems.push_back({cell.i, point});
}

// Tests the cameras as well as the block, so the callers can start their task without further
// checks. `tool` only names the caller in the log.
HexGrid* FirstBlock(HexMap& map, Camera* main, Camera* bg, const char* tool) {
    HexGrid* grid = map.GetHexGrid(0, 0);
    if (!grid || !main || !bg) {
        Log::ErrorF("{0}: needs a loaded map and both cameras", tool);
        return nullptr;
    }
    return grid;
}

// The parameters are taken by value because the task runs on after its starter has returned;
// references to the starter's arguments would dangle.
Task CellMappingTask(Handle<HexGrid> grid, Handle<Camera> main, Handle<Camera> bg, std::string fileName,
                     BgMapConfig config) {
    // The number of steps is fixed at the start, so cells added during the run are not visited.
    const std::size_t count = grid.TryGet() ? grid.TryGet()->Cells().size() : 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Looked up afresh on each step, because the grid or a camera may have gone while the task
        // waited. The task then ends without writing a file.
        HexGrid* g = grid.TryGet();
        if (!g || !main.TryGet() || !bg.TryGet()) co_return;
        // The list may have shrunk since the count was taken, so the index is tested again. A cell
        // that is gone is passed over.
        if (const HexCell* cell = k < g->Cells().size() ? g->Cells()[k].TryGet() : nullptr) {
            MapTile(*cell, *main.TryGet(), *bg.TryGet(), config, true);
        }
        // Waits even after a cell that gave nothing, so 400 cells take 400 frames.
        co_await NextFrame{};
    }
    // Written once, after the last cell, so a run that stops early leaves an existing file as it
    // was. SaveFile logs its own failures.
    SLGTools::FileUtils::SaveFile(fileName, ToJson(config));
}

// Steps through the cells under the same rules as CellMappingTask, but starts from an empty list
// of its own, since this format has no header values to pass in.
Task SocialCellMappingTask(Handle<HexGrid> grid, Handle<Camera> main, Handle<Camera> bg, std::string fileName) {
    SLGCellToBgData data;
    const std::size_t count = grid.TryGet() ? grid.TryGet()->Cells().size() : 0;
    for (std::size_t k = 0; k < count; ++k) {
        HexGrid* g = grid.TryGet();
        if (!g || !main.TryGet() || !bg.TryGet()) co_return;
        if (const HexCell* cell = k < g->Cells().size() ? g->Cells()[k].TryGet() : nullptr) {
            MapPoint(*cell, *main.TryGet(), *bg.TryGet(), data, true);
        }
        co_await NextFrame{};
    }
    Log::Info("finish general");
    SLGTools::FileUtils::SaveFile(fileName, ToJson(data));
}

}  // namespace

bool HexCellMapping::BackgroundUnderCell(const HexCell& cell, const Camera& mainCamera, const Camera& bgCamera,
                                         RaycastHit& hit) {
    const Transform* t = cell.transform();
    if (!t) return false;
    // Assumes that both cameras share one screen: a cell seen at pixel (640, 360) is matched with
    // the background at pixel (640, 360). Moving either camera therefore changes the result.
    const Vector3 screen = mainCamera.WorldToScreenPoint(t->position());
    return Physics::Raycast(bgCamera.ScreenPointToRay(screen), hit, kBackgroundRayLength, kBackgroundLayerMask);
}

// Does all cells in one call and returns the result without saving or logging hits. The counts and
// the first position are only copied into the result; they do not limit which cells are mapped.
BgMapConfig HexCellMapping::BuildCellMapping(const HexGrid& grid, const Camera& mainCamera, const Camera& bgCamera,
                                             int countX, int countZ, const Vector3& firstCellPosition) {
    BgMapConfig config;
    config.CountX = countX;
    config.CountZ = countZ;
    config.FirstCellPosition = firstCellPosition;
    for (const Handle<HexCell>& h : grid.Cells()) {
        if (const HexCell* cell = h.TryGet()) MapTile(*cell, mainCamera, bgCamera, config, false);
    }
    return config;
}

// The point version of BuildCellMapping: one call, nothing saved, and cells that no longer exist
// are skipped.
SLGCellToBgData HexCellMapping::BuildSocialCellMapping(const HexGrid& grid, const Camera& mainCamera,
                                                       const Camera& bgCamera) {
    SLGCellToBgData data;
    for (const Handle<HexCell>& h : grid.Cells()) {
        if (const HexCell* cell = h.TryGet()) MapPoint(*cell, mainCamera, bgCamera, data, false);
    }
    return data;
}

bool HexCellMapping::GeneralCellMapping(HexMap& host, Camera* mainCamera, Camera* bgCamera, const std::string& fileName,
                                        int countX, int countZ, const Vector3& firstCellPosition) {
    HexGrid* grid = FirstBlock(host, mainCamera, bgCamera, "GeneralCellMapping");
    if (!grid) return false;
    BgMapConfig config;
    config.CountX = countX;
    config.CountZ = countZ;
    config.FirstCellPosition = firstCellPosition;
    // The task gets handles, not pointers, so it can notice when the grid or a camera is destroyed
    // between frames.
    host.StartCoroutine(CellMappingTask(Handle<HexGrid>(grid), Handle<Camera>(mainCamera), Handle<Camera>(bgCamera),
                                        fileName, std::move(config)));
    // True means only that the task was started. The file follows after the last cell, and a later
    // failure does not reach the caller.
    return true;
}

bool HexCellMapping::GeneralSocialCellMapping(HexMap& host, Camera* mainCamera, Camera* bgCamera,
                                              const std::string& fileName) {
    HexGrid* grid = FirstBlock(host, mainCamera, bgCamera, "GeneralSocialCellMapping");
    if (!grid) return false;
    host.StartCoroutine(
        SocialCellMappingTask(Handle<HexGrid>(grid), Handle<Camera>(mainCamera), Handle<Camera>(bgCamera), fileName));
    // As above, this reports the start of the run, not a finished file.
    return true;
}

namespace {
// A null map gives false with no log entry, while a missing block or camera is logged by
// FirstBlock.
bool ScriptCellMapping(HexMap* map, Camera* main, Camera* bg, std::string fileName, int countX, int countZ, Vector3 first) {
    return map && HexCellMapping::GeneralCellMapping(*map, main, bg, fileName, countX, countZ, first);
}
bool ScriptSocialCellMapping(HexMap* map, Camera* main, Camera* bg, std::string fileName) {
    return map && HexCellMapping::GeneralSocialCellMapping(*map, main, bg, fileName);
}
}  // namespace

// Only the frame-by-frame versions are bound here; the immediate builders are left to C++ callers.
void HexCellMapping::Reflect(ClassBuilder<HexCellMapping>& c) {
    c.Doc("Authoring: the background tile or point under each hex cell of block [0, 0], saved as JSON.");
    c.StaticMethod("GeneralCellMapping", &ScriptCellMapping)
        .Args({"hexMap", "mainCamera", "bgCamera", "fileName", "countX", "countZ", "firstCellPosition"})
        .Doc("one cell per frame; writes a BgMapConfig file under the writable data folder");
    c.StaticMethod("GeneralSocialCellMapping", &ScriptSocialCellMapping)
        .Args({"hexMap", "mainCamera", "bgCamera", "fileName"})
        .Doc("one cell per frame; writes an SLGCellToBgData file under the writable data folder");
}

}  // namespace tessary
