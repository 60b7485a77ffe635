/*
 * Builds a board of template copies and keeps one SquareTile record per copy, which ties the copy
 * to its row and column. CreateMesh checks the size, clears the old board and calls CreateGrid for
 * every position; ClearMesh and GetPosBySceneObject then find the copies through the tiles list.
 * Objects are held through handles, so a record can outlive its object.
 */
#include "worldmap/tiles/CenteredGridDrawer.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

// vertical counts columns and goes in as height; horizontal counts rows and goes in as widght.
void CenteredGridDrawer::CreateMesh() { CreateMesh(meshRange.vertical, meshRange.horizontal); }

void CenteredGridDrawer::CreateMesh(int height, int widght) {
    if (height == 0 || widght == 0) return;
    // The product is taken in 64 bits, since 65536 * 65536 would overflow a 32-bit int. A board of
    // 256 by 256 is exactly 65536 tiles and passes; 257 by 256 is 65792 and is refused.
    if (height < 0 || widght < 0 || static_cast<long long>(height) * widght > MaxTiles) {
        Log::Error(Format(
            "CenteredGridDrawer '{0}': a board of {1} rows and {2} columns is refused (at most {3} tiles)",
            name(), widght, height, MaxTiles));
        return;
    }
    // Cleared only after the checks, so a zero or refused size leaves the present board standing.
    ClearMesh();
    for (int row = 0; row < widght; ++row) {
        for (int column = 0; column < height; ++column) CreateGrid(row, column);
    }
}

void CenteredGridDrawer::CreateGrid(int row, int column) {
    const SceneObject* original = gridPre.TryGet();
    if (!original) {
        Log::Error(Format("CenteredGridDrawer '{0}': gridPre is not set", name()));
        return;
    }
    SceneObject* copy = Instantiate(*original, parentTran.TryGet(), false);
    if (!copy) return;
    copy->SetActive(true);
    // With startPos (10, 0, 5) and scale (2, 1, 3), row 1, column 2 lands at (12, 0, 11) relative
    // to the parent; scale.y is not used.
    copy->transform()->SetLocalPosition({startPos.x + scale.x * static_cast<float>(row), startPos.y,
                                         startPos.z + scale.z * static_cast<float>(column)});
    auto tile = std::make_shared<SquareTile>();
    tile->gridX = row;
    tile->gridY = column;
    tile->go = copy->GetHandle();
    tile->name = Format("Tile_{0}_{1}", row, column);
    copy->SetName(tile->name);
    tiles.push_back(std::move(tile));
}

void CenteredGridDrawer::ClearMesh() {
    for (const std::shared_ptr<SquareTile>& tile : tiles) {
        // A handle whose object is already gone yields null and is skipped.
        if (SceneObject* go = tile->go.TryGet()) DestroyImmediate(go);
    }
    tiles.clear();
}

Vector3 CenteredGridDrawer::GetPosBySceneObject(const SceneObject* go) const {
    // A null go must not reach the search: a tile whose object is gone also yields null and would
    // match it.
    if (go) {
        for (const std::shared_ptr<SquareTile>& tile : tiles) {
            if (tile->go.TryGet() != go) continue;
            return {scale.x * static_cast<float>(tile->gridX) + 0.5f * scale.x, 0.0f,
                    scale.z * static_cast<float>(tile->gridY) + scale.z};
        }
    }
    Log::Error("没有找到对应坐标点");
    return Vector3::zero();
}

void CenteredGridDrawer::MeshRange::Reflect(ClassBuilder<MeshRange>& c) {
    c.ValueType().Doc("The rows (horizontal) and columns (vertical) of a square board.");
    c.Constructor<>();
    c.Field("horizontal", &MeshRange::horizontal).Doc("rows");
    c.Field("vertical", &MeshRange::vertical).Doc("columns");
}

void CenteredGridDrawer::Reflect(ClassBuilder<CenteredGridDrawer>& c) {
    c.Doc("Builds a square board of template copies in the horizontal plane.");
    c.Field("meshRange", &CenteredGridDrawer::meshRange).Doc("the board built on the first frame");
    c.Field("startPos", &CenteredGridDrawer::startPos).Doc("local position of tile (0, 0)");
    c.Field("parentTran", &CenteredGridDrawer::parentTran).Doc("the transform receiving the tiles");
    c.Field("gridPre", &CenteredGridDrawer::gridPre).Doc("the tile template");
    c.Field("scale", &CenteredGridDrawer::scale).Doc("x: row pitch, z: column pitch");
    c.Field("tiles", &CenteredGridDrawer::tiles, kUsageScript).Doc("the tiles, in creation order");
    // CreateMesh is overloaded, so a lambda picks each form; the unary plus turns it into a plain
    // function pointer.
    c.Method(
        "CreateMesh", +[](CenteredGridDrawer& d) { d.CreateMesh(); });
    c.Method(
         "CreateMesh", +[](CenteredGridDrawer& d, int height, int widght) { d.CreateMesh(height, widght); })
        .Args({"height", "widght"})
        .Doc("widght rows of height columns");
    c.Method("CreateGrid", &CenteredGridDrawer::CreateGrid).Args({"row", "column"});
    c.Method("ClearMesh", &CenteredGridDrawer::ClearMesh);
    c.Method(
         "GetPosBySceneObject",
         +[](const CenteredGridDrawer& d, const SceneObject* go) { return d.GetPosBySceneObject(go); })
        .Args({"go"});
}

}  // namespace tessary
