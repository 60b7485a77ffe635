#pragma once
// CenteredGridDrawer: lays a square board of template copies out in the horizontal plane - row r,
// column c at startPos + (scale.x * r, 0, scale.z * c) under parentTran - and finds a tile's board
// position from its scene object. The board is built on the first frame from meshRange.
#include <memory>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "worldmap/tiles/SquareTile.h"

namespace tessary {

class CenteredGridDrawer : public Behaviour {
    TESSARY_COMPONENT(CenteredGridDrawer, Behaviour)

public:
    struct MeshRange {
        int horizontal = 0;  // rows
        int vertical = 0;    // columns
        static void Reflect(ClassBuilder<MeshRange>& c);
    };

    // Boards larger than this many tiles are refused (a mistyped count would otherwise stall the
    // frame building millions of objects).
    static constexpr long long MaxTiles = 65536;

    static void Reflect(ClassBuilder<CenteredGridDrawer>& c);

    // The board of meshRange (nothing when either count is 0).
    void CreateMesh();
    // `widght` rows of `height` columns (nothing when either is 0; an error for a negative count or
    // more than MaxTiles tiles).
    void CreateMesh(int height, int widght);
    // One tile copy at (row, column), appended to tiles.
    void CreateGrid(int row, int column);
    // Destroys every tile's object and empties tiles.
    void ClearMesh();
    // The tile centre for the tile whose object is go (not shifted by startPos); (0, 0, 0) with an
    // error when no tile holds go.
    Vector3 GetPosBySceneObject(const SceneObject* go) const;

    MeshRange meshRange;
    Vector3 startPos;
    Handle<Transform> parentTran;
    Handle<SceneObject> gridPre;
    Vector3 scale = Vector3::one();  // x: row pitch, z: column pitch
    std::vector<std::shared_ptr<SquareTile>> tiles;

protected:
    void Start() override { CreateMesh(); }
};

}  // namespace tessary
