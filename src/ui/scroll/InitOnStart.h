#pragma once
// InitOnStart: cell source and data source of a looping scroll rect with one template. Returned
// cells are parked (deactivated, under this object) and handed out again; filling and returning
// are passed to callbacks - native ones, or script functions through InitLoop.
#include <functional>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"
#include "platform/ui/Event.h"
#include "ui/scroll/LoopScrollCellSource.h"

namespace tessary {

class LoopScrollRect;

class InitOnStart : public LoopScrollCellSource {
    TESSARY_COMPONENT(InitOnStart, LoopScrollCellSource)

public:
    using ProvideAction = std::function<void(SceneObject* cell, int index)>;
    using ReturnAction = std::function<void(SceneObject* cell)>;
    static void Reflect(ClassBuilder<InitOnStart>& c);

    Handle<SceneObject> item;
    Handle<LoopScrollRect> loopScroll;
    std::vector<Handle<SceneObject>> pool;
    ProvideAction provideDataAction;
    ReturnAction returnDataAction;
    LuaFunction dragCb;
    LuaFunction endDragCb;

    void InitLoop(int showCount, ProvideAction action, ReturnAction reCb);
    // The script form: action(cell, index) fills, reCb(cell) hears of a returned cell.
    void InitLoopLua(int showCount, LuaFunction action, LuaFunction reCb);
    void AddDragEvent(LuaFunction onDrag, LuaFunction onEndDrag);
    void CallBackOnDrag();
    void CallBackOnEndDrag();

    SceneObject* GetObject(int index) override;
    void ReturnObject(Transform* cell) override;
    void ProvideData(Transform* cell, int index) override;

protected:
    void OnDestroy() override;

private:
    // The first visible item (the last for reversed lists) and its offset.
    int VisibleItem(float& offset) const;

    ListenerId mDragListener, mEndDragListener;
};

}  // namespace tessary
