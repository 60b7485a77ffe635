#pragma once
// ListViewBase: a virtualised list (or grid) of data entries shown by a few item objects. Only
// the items of the visible lines exist; fillers stand for the hidden lines before and after them:
//
//   lines  0 .. first-1  [ first .. first+visible ]  .. total        step = item length + spacing
//          top filler    shown items (sorted)        bottom filler
//
// The container (the scroll view's content, else the first child) is sized for every line. With a layout group on the
// container (the layout bridge) the group places the items and the fillers become its padding;
// without one the list places them itself, one per line. Items show selection with the selected
// colours, faded over FadeDuration; a click on an item with a button toggles its selection.
// OnUpdateView is raised after every view update. Subclasses own the data (DataCount) and give
// entries to items (SetDataByIndex). Main thread only.
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Event.h"
#include "ui/scroll/ListLayoutBridge.h"

namespace tessary {

class Graphic;
class Image;
class RectTransform;
class ScrollRect;

enum class ListViewDirection : int { Horizontal = 0, Vertical = 1 };

// The item component of a list view.
class ListViewItem : public Behaviour {
    TESSARY_COMPONENT(ListViewItem, Behaviour)

public:
    static void Reflect(ClassBuilder<ListViewItem>& c);

    int Index = -1;
    Handle<Image> Background;
    Handle<Graphic> Foreground;
};

class ListViewBase : public Behaviour {
    TESSARY_COMPONENT(ListViewBase, Behaviour)

public:
    ListViewBase();
    ~ListViewBase() override;
    static void Reflect(ClassBuilder<ListViewBase>& c);

    // ---- settings
    Handle<SceneObject> DefaultItem;
    Handle<RectTransform> Container;
    ListViewDirection Direction = ListViewDirection::Vertical;
    bool Multiple = false;
    Color DefaultColor = Color::white();
    Color DefaultBackgroundColor = Color::white();
    Color SelectedColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color SelectedBackgroundColor{0.1f, 0.6f, 0.9f, 1.0f};
    float FadeDuration = 0.0f;

    Event<> OnUpdateView;

    // ---- selection (entry indexes)
    void Select(int index);
    void Deselect(int index);
    void Toggle(int index);
    bool IsSelected(int index) const;
    int SelectedIndex() const { return mSelected.empty() ? -1 : mSelected.back(); }
    const std::vector<int>& SelectedIndicies() const { return mSelected; }

    // ---- geometry
    bool IsVertical() const { return Direction == ListViewDirection::Vertical; }
    Vector2 ItemSize() const;
    float ItemLength() const;
    float Spacing() const;
    float Step() const { return ItemLength() + Spacing(); }
    int ItemsPerLine() const;
    float ViewSize() const;
    float ScrollPosition() const;
    void SetScrollPosition(float position);
    int MaxVisibleItems() const;
    const ListLayoutBridge* layoutBridge() const { return mBridge && mBridge->IsValid() ? mBridge.get() : nullptr; }
    ScrollRect* scrollRect() const;
    RectTransform* container() const;
    int itemCount() const { return static_cast<int>(mItems.size()); }
    ListViewItem* ItemAt(int i) const { return i >= 0 && i < itemCount() ? mItems[i].TryGet() : nullptr; }

    virtual int DataCount() const = 0;
    virtual void UpdateView() = 0;

protected:
    void Awake() override;
    void OnDestroy() override;

    // A new item object under the container (from DefaultItem), or none without a template.
    ListViewItem* CreateItem();
    // Makes the item count `count`, creating or destroying items; destroyed ones are dropped first.
    void AdjustItemCount(int count);
    // Sizes the container for every line and, with the bridge, passes the fillers on.
    void ResizeContainer();
    void PlaceItem(ListViewItem& item) const;
    virtual void ColoringItem(ListViewItem& item);
    void ColoringAll();
    // Fades `graphic` to `color` (at once with FadeDuration 0).
    void Fade(Graphic* graphic, const Color& color) const;
    virtual ListViewItem* MakeItemComponent(SceneObject& object);

    std::vector<Handle<ListViewItem>> mItems;
    std::vector<int> mSelected;
    std::unique_ptr<ListLayoutBridge> mBridge;
    Handle<ScrollRect> mScrollRect;
};

}  // namespace tessary
