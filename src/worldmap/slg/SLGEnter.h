#pragma once
// SLGEnter: the scripts' entry point to the world map. It loads a map from its text (checked
// completely first, so a bad text keeps the current map), answers cell queries by world position,
// by screen position (ray cast from the camera controller's main camera onto the block meshes), by
// offset coordinates and by neighbourhood, colours cells by event and reports path searches to
// onFindPathFinish(found, path).
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class HexCell;
class HexGrid;
class HexMap;
class SLGCameraController;

class SLGEnter : public Behaviour {
    TESSARY_COMPONENT(SLGEnter, Behaviour)

public:
    static void Reflect(ClassBuilder<SLGEnter>& c);

    // False, with "提示加载失败,地图文件读取错误" and the reason logged, when the text is not a usable
    // map (or there is no _hexMap); the loaded map is then left as it was.
    bool Load(const std::string& mapData, const Color& defaultColor);
    HexCell* GetHexCell(const Vector3& position) const;
    // World position of cell (x, z) of block [0, 0]; zero when there is none.
    Vector3 GetHexPosition(int x, int z) const;
    // Offset column and row (within its block) of the cell under a screen point; zero on a miss.
    Vector2 GetHitHexCordination(const Vector2& screenPos) const;
    HexCell* GetHitHexcell(const Vector2& screenPos) const;
    Vector3 GetHitHexPosition(const Vector2& screenPos) const;
    void ShowEventColor(int eventId, const Color& color);
    // Nothing when either cell is null; otherwise onFindPathFinish gets every block's answer.
    void FindPath(HexCell* fromCell, HexCell* toCell, int maxSearch);
    static bool IsNeighbor(const HexCell* curCell, const HexCell* neighborCell);
    HexMap* GetHexMap() const;
    HexGrid* GetHexGrid(int w, int h) const;
    // The cell, its neighbours, and the neighbours of each neighbour not yet listed (direction
    // order NE ... NW); a neighbour listed while an earlier one was expanded is not expanded.
    static std::vector<HexCell*> GetAllNeighborCells(HexCell* hexCell, int depth);
    // The masked neighbours of each masked neighbour (without repeats), then the masked
    // neighbours themselves (without a repeat test).
    static std::vector<HexCell*> GetAllMaskedNeighborCells(HexCell* hexCell);
    // The background point (y 0) under cell `index` of block [0, 0]; zero on a miss.
    Vector3 GetBgPositionByHexcell(int index) const;
    // The authoring tools (editor only; elsewhere they do nothing): which background tile, or which
    // background point, lies under each cell of block [0, 0], one cell per frame, saved as JSON
    // under the writable data folder.
    void GeneralCellMapping(const std::string& fileName, int countX, int countZ,
                            const Vector3& firstCellPosition);
    void GeneralSocialCellMapping(const std::string& fileName);
    // Kept for the scripts that call it; colours nothing.
    void ShowHexCellColor(int x, int z, const Color& color);

    Handle<HexMap> _hexMap;
    Handle<SLGCameraController> _cameraControl;
    LuaFunction onFindPathFinish;

private:
    HexCell* CellUnderScreenPoint(const Vector2& screenPos) const;
};

}  // namespace tessary
