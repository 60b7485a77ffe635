#pragma once
// LoopScrollView: a carousel over the fixed children of a content node. It centres one item by
// gliding the content (minus the item's anchored coordinate), scales the centred item up, and in
// loop mode rotates the ring so the centred item always has a neighbour on both sides: showing the
// first position moves the last item in front of it, showing the last moves the first behind it.
// Swipes faster than m_CanScrollSpeed move one item per drag.
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Event.h"

namespace tessary {

class RectTransform;
class Transform;

class LoopScrollView : public Behaviour {
    TESSARY_COMPONENT(LoopScrollView, Behaviour)

public:
    enum class ScrollType : int { Horizontal = 0, Vertical = 1 };
    enum class DragDirection : int { Up = 0, Down = 1, Left = 2, Right = 3 };
    static void Reflect(ClassBuilder<LoopScrollView>& c);

    bool m_IsLoop = false;
    ScrollType m_ScrollType = ScrollType::Horizontal;
    float m_CanScrollSpeed = 0.0f;
    Handle<Transform> m_Content;
    int m_ShowItemCount = 3;
    float m_ItemWidth = 0.0f;
    float m_TweenMoveSpeed = 500.0f;
    bool m_IsHighlightShow = false;
    float m_HighlightScale = 1.2f;
    float m_TweenScaleDuration = 0.5f;
    bool m_IsCanDrag = true;
    bool m_IsDrag = false;
    Vector3 m_LastMousePosition;
    double m_LastMouseDragTime = 0.0;
    DragDirection m_DragDirection = DragDirection::Left;
    int m_CurrentItemIndex = -1;
    Event<LoopScrollView*> ScrollEnd;
    LuaFunction ScrollEndLua;

    void Init(int index);
    void ShowItem(int index, bool isFindIndex, bool showTween);
    void ShowIndex(int n);
    void ShowItemDir(DragDirection dir);
    void Drag();
    void OnEndDrag();
    void OnClickItem(SceneObject* item);
    int GetRealIndex(int position) const;
    int GetItemIndex(int child) const;

    RectTransform* contentRect() const;
    int itemCount() const { return static_cast<int>(m_ItemObjs.size()); }
    // The item at a position of the current order (none outside it).
    SceneObject* ItemAt(int position) const;
    bool isMoving() const { return mMoveTween.IsActive(); }

protected:
    void OnDestroy() override;

private:
    float Coordinate(RectTransform* rt) const;
    void SetCoordinate(RectTransform* rt, float value) const;
    void Highlight(int position);
    void Unhighlight();
    void Finish(int position);
    int ChildIndexOf(const RectTransform* item) const;

    Handle<RectTransform> m_ContentRect;
    // (item, its child index at set-up), in child order.
    std::vector<std::pair<Handle<RectTransform>, int>> m_ItemObjIndexs;
    std::vector<Handle<RectTransform>> m_ItemObjs;
    Handle<RectTransform> mHighlighted;
    Tweener mMoveTween;
    Tweener mScaleTween;
};

}  // namespace tessary
