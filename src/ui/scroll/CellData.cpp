/*
 * Cells lean on their owning container for relayout and visibility; a cell without one just stores
 * its size and counts as not visible.
 */
#include "ui/scroll/CellData.h"

#include "platform/ui/RectTransform.h"
#include "ui/scroll/BaseScrollContainer.h"

namespace tessary {

void CellData::changeSize(Vector2 size) {
    mCellSize = size;
    // The new size is stored first because the relayout reads it.
    if (mOwnerContainer) mOwnerContainer->forceUpdateDisplay(true);
}

bool CellData::isVisible() const { return mOwnerContainer && CellRect.Overlaps(mOwnerContainer->mMaskRect); }

RectTransform* CellData::CellGORectTransform() const {
    SceneObject* go = CellGO.TryGet();
    return go ? RectTransform::Of(go->transform()) : nullptr;
}

void CellData::Reset() {
    *this = CellData();
}

}  // namespace tessary
