/*
 * Feeds a looping scroll rect with cells cloned from one template and reports its drags. InitLoop
 * connects this object to the list and triggers a refill; the list then obtains cells through
 * GetObject, fills them through ProvideData and gives them back through ReturnObject, which parks
 * them in the pool for reuse.
 */
#include "ui/scroll/InitOnStart.h"

#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "ui/scroll/LoopScrollRect.h"

namespace tessary {

void InitOnStart::InitLoop(int showCount, ProvideAction action, ReturnAction reCb) {
    LoopScrollRect* list = sceneObject()->GetComponent<LoopScrollRect>();
    loopScroll = list;
    provideDataAction = std::move(action);
    returnDataAction = std::move(reCb);
    if (!list) return;
    list->prefabSource = this;
    list->dataSource = this;
    // Listeners are added once, so calling InitLoop again replaces the callbacks and count without
    // reporting each drag twice. They hold a handle rather than a raw pointer and do nothing once
    // this object is gone.
    if (!mDragListener) {
        const Handle<InitOnStart> self(this);
        mDragListener = list->onDrag.AddListener([self] {
            if (InitOnStart* s = self.TryGet()) s->CallBackOnDrag();
        });
        mEndDragListener = list->onEndDrag.AddListener([self] {
            if (InitOnStart* s = self.TryGet()) s->CallBackOnEndDrag();
        });
    }
    list->totalCount = showCount;
    // Comes last, so the refill finds the sources, callbacks and count already in place.
    list->RefillCells(0, 0.0f);
}

void InitOnStart::InitLoopLua(int showCount, LuaFunction action, LuaFunction reCb) {
    ProvideAction provide;
    ReturnAction back;
    // An unset script function leaves the native callback empty, so the checks in ProvideData and
    // ReturnObject skip it; a wrapper would always look set.
    if (action) provide = [action](SceneObject* cell, int index) { action.Call(cell, index); };
    if (reCb) back = [reCb](SceneObject* cell) { reCb.Call(cell); };
    InitLoop(showCount, std::move(provide), std::move(back));
}

void InitOnStart::AddDragEvent(LuaFunction onDrag, LuaFunction onEndDrag) {
    // Both are replaced together, and an empty one turns off its event. They are looked up when a
    // drag happens, so this may be called before or after InitLoop.
    dragCb = std::move(onDrag);
    endDragCb = std::move(onEndDrag);
}

int InitOnStart::VisibleItem(float& offset) const {
    LoopScrollRect* list = loopScroll.TryGet();
    offset = 0.0f;
    if (!list) return 0;
    return list->reverseDirection ? list->GetLastItem(offset) : list->GetFirstItem(offset);
}

void InitOnStart::CallBackOnDrag() {
    if (!loopScroll.TryGet() || !dragCb) return;
    float offset = 0.0f;
    dragCb.Call(VisibleItem(offset));
}

void InitOnStart::CallBackOnEndDrag() {
    if (!loopScroll.TryGet() || !endDragCb) return;
    float offset = 0.0f;
    const int index = VisibleItem(offset);
    endDragCb.Call(index, offset);
}

SceneObject* InitOnStart::GetObject(int) {
    while (!pool.empty()) {
        SceneObject* cell = pool.back().TryGet();
        pool.pop_back();
        // A parked cell may have been destroyed meanwhile; its dead handle is dropped and the next
        // one tried. When none is left a new cell is cloned, or null returned if there is no
        // template.
        if (!cell) continue;
        cell->SetActive(true);
        return cell;
    }
    SceneObject* prefab = item.TryGet();
    return prefab ? sceneObject()->world()->Instantiate(*prefab, transform(), false) : nullptr;
}

void InitOnStart::ReturnObject(Transform* cell) {
    if (!cell) return;
    SceneObject* object = cell->sceneObject();
    object->SetActive(false);
    cell->SetParent(transform(), false);
    pool.push_back(object->GetHandle());
    // Runs last, so the callback sees the cell already inactive, under this object and in the
    // pool.
    if (returnDataAction) returnDataAction(object);
}

void InitOnStart::ProvideData(Transform* cell, int index) {
    if (cell && provideDataAction) provideDataAction(cell->sceneObject(), index);
}

void InitOnStart::OnDestroy() {
    if (LoopScrollRect* list = loopScroll.TryGet()) {
        list->onDrag.RemoveListener(mDragListener);
        list->onEndDrag.RemoveListener(mEndDragListener);
    }
    provideDataAction = {};
    returnDataAction = {};
    dragCb = {};
    endDragCb = {};
}

}  // namespace tessary
