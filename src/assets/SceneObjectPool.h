#pragma once
// SceneObjectPool: scene objects parked per template (keyed by the template's instance id) under a
// named parent below one root kept across scene changes:
//
//   SceneObjectPoolRoot
//   └─ <parent name> ("DefaultPoolParent")   [CanvasGroup alpha 0, inert, with strategy CanvasGroup]
//      └─ parked copies
//
// Strategy CanvasGroup keeps parked copies active but invisible and inert (through the parent's
// group); Active deactivates them while parked; other values park without any change. Copies
// destroyed by other code are dropped on pop, never handed out. Main thread only.
#include <deque>
#include <map>
#include <string>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

template <class T>
class ClassBuilder;

enum class EPoolStrategy : int { CanvasGroup = 1, Active = 2 };

class SceneObjectPool {
public:
    static inline Handle<SceneObject> mSceneObjectPoolRoot;

    EPoolStrategy mSceneObjectPoolStrategy = EPoolStrategy::CanvasGroup;
    std::map<int, std::deque<Handle<SceneObject>>> mSceneObjectPoolMap;  // template instance id -> copies
    Handle<Transform> mCurrentSceneObjectPoolParent;
    std::string mParentName;

    // An empty parent name becomes "DefaultPoolParent".
    SceneObjectPool(std::string parentname, EPoolStrategy poolstrategy);

    // Parks `number` new copies of the template (nothing for a missing template).
    void init(SceneObject* prefab, int number);
    // A null instance logs "不能缓存为null的实例对象!".
    void push(int instanceid, SceneObject* instance);
    // The first parked live copy of the template, or a new copy (the template is left inactive).
    // A null template logs "模板对象不能为空，无法弹出正确对象!" and gives null.
    SceneObject* pop(SceneObject* prefab);
    // An id without copies logs "找不到InstanceID : <id>的缓存对象！".
    void clear(int instanceid);
    void clearAll();

    // Parked copies of a template id (live or not), for tools and tests.
    std::size_t CountOf(int instanceid) const;

    static void Reflect(ClassBuilder<SceneObjectPool>& c);

private:
    Transform* Parent();
};

// Registers EPoolStrategy as native.EPoolStrategy.
void RegisterPoolStrategyEnum();

}  // namespace tessary
