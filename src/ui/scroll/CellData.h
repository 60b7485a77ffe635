#pragma once
// CellData: one cell of a scroll container - its template, size, laid-out position and the window
// rectangle tested against the container's visible window. The scene object exists only while the
// cell overlaps the window. Scripts may keep a reference, so cells are shared.
#include <memory>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

template <class T>
class ClassBuilder;
class BaseScrollContainer;
class RectTransform;

class CellData {
public:
    int CellIndex = -1;
    BaseScrollContainer* mOwnerContainer = nullptr;
    Handle<SceneObject> CellGO;
    Vector2 mCellSize;
    int CellPrefabIndex = -1;
    Vector2 AnchorMax, AnchorMin, Pivot;
    Vector2 mRectPos;
    Vector2 mRectAbsPos;
    Rect CellRect;

    void changeSize(Vector2 size);
    Vector2 getSize() const { return mCellSize; }
    Vector2 getPos() const { return mRectPos; }
    Vector2 getAbsPos() const { return mRectAbsPos; }
    bool isVisible() const;
    SceneObject* getCellGO() const { return CellGO.TryGet(); }
    RectTransform* CellGORectTransform() const;
    // Back to a blank description (owner and instance dropped).
    void Reset();

    static void Reflect(ClassBuilder<CellData>& c);
};

using CellDataList = std::vector<std::shared_ptr<CellData>>;

}  // namespace tessary
