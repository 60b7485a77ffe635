#pragma once
// The hooks of a looping scroll rect: a cell source hands out a cell object for an item and takes
// it back when it scrolls out; a data source fills a cell with an item. One component may play both
// roles (InitOnStart, InitOnStartMulti).
#include "platform/scene/Behaviour.h"

namespace tessary {

class SceneObject;
class Transform;

class LoopScrollCellSource : public Behaviour {
    TESSARY_COMPONENT(LoopScrollCellSource, Behaviour)

public:
    static void Reflect(ClassBuilder<LoopScrollCellSource>& c);

    // A cell for item `index`, or none (the list then stops filling there).
    virtual SceneObject* GetObject(int index);
    virtual void ReturnObject(Transform* cell);
    virtual void ProvideData(Transform* cell, int index);
};

}  // namespace tessary
