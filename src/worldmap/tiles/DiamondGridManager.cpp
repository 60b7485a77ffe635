/*
 * Places tile copies on an isometric board and converts between tile coordinates and world
 * positions. GenerateGrid uses GridToWorld for each tile, and WorldToGrid is its inverse with
 * rounding, so both depend on the same tileWidth and tileHeight. Changing these after the board is
 * built moves no tile but does change both conversions.
 */
#include "worldmap/tiles/DiamondGridManager.h"

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "worldmap/tiles/DiamondTile.h"

namespace tessary {

void DiamondGridManager::GenerateGrid() {
    const SceneObject* original = tilePrefab.TryGet();
    if (!original) {
        Log::Error(Format("DiamondGridManager '{0}': tilePrefab is not set", name()));
        return;
    }
    // Widened before multiplying, so large counts cannot overflow int. A zero or negative count
    // creates no tiles.
    if (static_cast<long long>(gridWidth) * gridHeight > MaxTiles) {
        Log::Error(Format("DiamondGridManager '{0}': a board of {1} x {2} tiles is refused (at most {3})",
                          name(), gridWidth, gridHeight, MaxTiles));
        return;
    }
    for (int y = 0; y < gridHeight; ++y) {
        for (int x = 0; x < gridWidth; ++x) {
            SceneObject* tile = Instantiate(*original, gridParent.TryGet(), false);
            if (!tile) return;
            // This is a world position: gridParent's own position does not shift the board, which
            // keeps the tiles in step with WorldToGrid.
            tile->transform()->SetPositionAndRotation(GridToWorld(x, y), Quaternion::identity());
            if (DiamondTile* coordinate = tile->GetComponent<DiamondTile>()) {
                coordinate->Init(x, y);
            } else {
                tile->SetName(Format("Tile_{0}_{1}", x, y));
            }
            if (SpriteRenderer* sprite = tile->GetComponent<SpriteRenderer>())
                sprite->SetSortingOrder(-x - y);
        }
    }
}

Vector3 DiamondGridManager::GridToWorld(int x, int y) const {
    return {tileWidth / 2.0f * static_cast<float>(x - y), tileHeight / 2.0f * static_cast<float>(x + y),
            0.0f};
}

GridPoint DiamondGridManager::WorldToGrid(const Vector3& worldPos) const {
    const float fx = worldPos.x / (tileWidth / 2.0f);
    const float fy = worldPos.y / (tileHeight / 2.0f);
    return {Mathf::RoundToInt((fx + fy) / 2.0f), Mathf::RoundToInt((fy - fx) / 2.0f)};
}

void DiamondGridManager::Reflect(ClassBuilder<DiamondGridManager>& c) {
    c.Doc("An isometric board of sprite tiles.");
    c.Field("gridWidth", &DiamondGridManager::gridWidth);
    c.Field("gridHeight", &DiamondGridManager::gridHeight);
    c.Field("tileWidth", &DiamondGridManager::tileWidth);
    c.Field("tileHeight", &DiamondGridManager::tileHeight);
    c.Field("tilePrefab", &DiamondGridManager::tilePrefab)
        .Doc("the tile template (SpriteRenderer, DiamondTile)");
    c.Field("gridParent", &DiamondGridManager::gridParent);
    c.Method("GenerateGrid", &DiamondGridManager::GenerateGrid);
    c.Method("GridToWorld", &DiamondGridManager::GridToWorld).Args({"x", "y"});
    c.Method("WorldToGrid", &DiamondGridManager::WorldToGrid).Args({"worldPos"});
}

}  // namespace tessary
