/*
 * Keeps a small set of item objects for a longer list of entries and handles their creation,
 * geometry, selection and colours. Awake must come first, since it settles the scroll rect,
 * container and layout bridge that the geometry methods consult. Geometry is computed along the
 * scroll axis in steps of item length plus spacing, which keeps vertical and horizontal lists on
 * the same formulas. Selection is stored by entry index rather than by item, so it survives items
 * being reused for other entries.
 */
#include "ui/scroll/ListViewBase.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace tessary {

ListViewBase::ListViewBase() = default;
ListViewBase::~ListViewBase() = default;

void ListViewBase::Awake() {
    ScrollRect* scroll = sceneObject()->GetComponent<ScrollRect>();
    if (!scroll) scroll = sceneObject()->AddComponent<ScrollRect>();
    mScrollRect = scroll;
    // A container set beforehand wins, then the scroll rect's content, then the first child.
    if (!Container.TryGet()) Container = scroll->content();
    if (!Container.TryGet() && transform()->childCount() > 0) Container = RectTransform::Of(transform()->GetChild(0));
    if (!scroll->content()) scroll->SetContent(Container.TryGet());
    scroll->SetVertical(IsVertical());
    scroll->SetHorizontal(!IsVertical());
    if (RectTransform* c = Container.TryGet()) {
        // Lines grow from the start corner: top-left.
        c->SetAnchorMin(Vector2(0, 1));
        c->SetAnchorMax(Vector2(0, 1));
        // With pivot and anchors on the same corner, an anchored position of zero means
        // unscrolled, which ScrollPosition relies on.
        c->SetPivot(Vector2(0, 1));
    }
    // Created once the container is known and before any filler is applied, because the bridge
    // records the group's padding as its base.
    mBridge = std::make_unique<ListLayoutBridge>(Container.TryGet(), IsVertical());
    // The template is only copied, not shown; this is why CreateItem activates each copy.
    if (SceneObject* t = DefaultItem.TryGet()) t->SetActive(false);
}

void ListViewBase::OnDestroy() {
    OnUpdateView.RemoveAllListeners();
}

ScrollRect* ListViewBase::scrollRect() const { return mScrollRect.TryGet(); }
RectTransform* ListViewBase::container() const { return Container.TryGet(); }

Vector2 ListViewBase::ItemSize() const {
    SceneObject* t = DefaultItem.TryGet();
    RectTransform* rt = t ? RectTransform::Of(t->transform()) : nullptr;
    return rt ? rt->rect().size() : Vector2();
}

float ListViewBase::ItemLength() const { return IsVertical() ? ItemSize().y : ItemSize().x; }

float ListViewBase::Spacing() const { return layoutBridge() ? layoutBridge()->GetSpacing() : 0.0f; }

int ListViewBase::ItemsPerLine() const {
    const ListLayoutBridge* bridge = layoutBridge();
    if (!bridge || bridge->GetLayoutType() != 1) return 1;
    // A grid fills the cross axis: as many items as fit across.
    RectTransform* own = RectTransform::Of(transform());
    const Vector2 size = own ? own->rect().size() : Vector2();
    const float across = IsVertical() ? size.x : size.y;
    const float item = (IsVertical() ? ItemSize().x : ItemSize().y) + bridge->GetCrossSpacing();
    if (item <= 0.0f) return 1;
    // At least 1, because ResizeContainer and PlaceItem divide by this value.
    return std::max(1, static_cast<int>(std::floor(across / item)));
}

float ListViewBase::ViewSize() const {
    ScrollRect* scroll = mScrollRect.TryGet();
    RectTransform* view = scroll ? scroll->viewRect() : RectTransform::Of(transform());
    if (!view) return 0.0f;
    return IsVertical() ? view->rect().height : view->rect().width;
}

float ListViewBase::ScrollPosition() const {
    RectTransform* c = Container.TryGet();
    if (!c) return 0.0f;
    // Scrolling towards the end moves content up (positive y) or left (negative x), so negating x
    // makes the position grow in both cases.
    return IsVertical() ? c->anchoredPosition().y : -c->anchoredPosition().x;
}

void ListViewBase::SetScrollPosition(float position) {
    RectTransform* c = Container.TryGet();
    if (!c) return;
    Vector2 p = c->anchoredPosition();
    if (IsVertical()) p.y = position; else p.x = -position;
    c->SetAnchoredPosition(p);
}

int ListViewBase::MaxVisibleItems() const {
    const float step = Step();
    // Without a positive step there is nothing to divide by, so every entry counts as visible.
    if (step <= 0.0f) return DataCount();
    // The extra line covers a partly scrolled view. With a view of 250 and a step of 100, ceil
    // gives 3, but at position 75 the view spans 75 to 325 and touches 4 lines.
    return (static_cast<int>(std::ceil(ViewSize() / step)) + 1) * ItemsPerLine();
}

ListViewItem* ListViewBase::MakeItemComponent(SceneObject& object) {
    ListViewItem* item = object.GetComponent<ListViewItem>();
    return item ? item : object.AddComponent<ListViewItem>();
}

ListViewItem* ListViewBase::CreateItem() {
    SceneObject* prefab = DefaultItem.TryGet();
    RectTransform* c = Container.TryGet();
    if (!prefab || !c) return nullptr;
    SceneObject* object = sceneObject()->world()->Instantiate(*prefab, c, false);
    object->SetActive(true);
    ListViewItem* item = MakeItemComponent(*object);
    if (Button* button = object->GetComponent<Button>()) {
        const Handle<ListViewBase> self(this);
        const Handle<ListViewItem> target(item);
        button->onClick.AddListener([self, target] {
            ListViewBase* list = self.TryGet();
            ListViewItem* it = target.TryGet();
            // Index is read at click time, so a reused item toggles the entry it shows now; -1
            // marks an item without one.
            if (list && it && it->Index >= 0) list->Toggle(it->Index);
        });
    }
    mItems.emplace_back(item);
    return item;
}

void ListViewBase::AdjustItemCount(int count) {
    // Dead handles go first, otherwise itemCount would include items that no longer exist.
    std::erase_if(mItems, [](const Handle<ListViewItem>& h) { return !h.TryGet(); });
    count = std::max(count, 0);
    // Stops when CreateItem returns null, as without a template or container the count would never
    // be reached.
    while (itemCount() < count)
        if (!CreateItem()) break;
    while (itemCount() > count) {
        ListViewItem* item = mItems.back().TryGet();
        mItems.pop_back();
        if (item) item->sceneObject()->world()->Destroy(item->sceneObject());
    }
}

void ListViewBase::ResizeContainer() {
    RectTransform* c = Container.TryGet();
    if (!c) return;
    const int perLine = ItemsPerLine();
    // Rounds up to whole lines: 10 entries at 3 per line make 4. With a step of 110, spacing 10
    // and pads of 20, the length is 440 - 10 + 20 = 450, since no gap follows the last line.
    const int lines = (DataCount() + perLine - 1) / perLine;
    const ListLayoutBridge* bridge = layoutBridge();
    const float pads = bridge ? bridge->StartPadding() + bridge->EndPadding() : 0.0f;
    const float length = std::max(0.0f, lines * Step() - (lines > 0 ? Spacing() : 0.0f) + pads);
    RectTransform* own = RectTransform::Of(transform());
    Vector2 size = own ? own->rect().size() : c->sizeDelta();
    (IsVertical() ? size.y : size.x) = length;
    c->SetSizeDelta(size);
}

void ListViewBase::PlaceItem(ListViewItem& item) const {
    if (layoutBridge()) return;  // the layout group places the items
    RectTransform* rt = RectTransform::Of(item.transform());
    if (!rt || item.Index < 0) return;
    rt->SetAnchorMin(Vector2(0, 1));
    rt->SetAnchorMax(Vector2(0, 1));
    rt->SetPivot(Vector2(0, 1));
    // ItemsPerLine is 1 here because there is no bridge. Entry 3 with a step of 110 sits at 330,
    // downwards as negative y in a vertical list.
    const float offset = static_cast<float>(item.Index / ItemsPerLine()) * Step();
    rt->SetAnchoredPosition(IsVertical() ? Vector2(0.0f, -offset) : Vector2(offset, 0.0f));
}

void ListViewBase::Fade(Graphic* graphic, const Color& color) const {
    if (!graphic) return;
    graphic->CrossFadeColor(color, std::max(FadeDuration, 0.0f), true, true);
}

void ListViewBase::ColoringItem(ListViewItem& item) {
    const bool selected = IsSelected(item.Index);
    Fade(item.Background.TryGet(), selected ? SelectedBackgroundColor : DefaultBackgroundColor);
    Fade(item.Foreground.TryGet(), selected ? SelectedColor : DefaultColor);
}

void ListViewBase::ColoringAll() {
    for (const auto& h : mItems)
        if (ListViewItem* item = h.TryGet()) ColoringItem(*item);
}

bool ListViewBase::IsSelected(int index) const {
    return index >= 0 && std::find(mSelected.begin(), mSelected.end(), index) != mSelected.end();
}

// An index already selected is ignored, which keeps mSelected free of duplicates and in selection
// order, so SelectedIndex is the latest pick.
void ListViewBase::Select(int index) {
    if (index < 0 || index >= DataCount() || IsSelected(index)) return;
    if (!Multiple) mSelected.clear();
    mSelected.push_back(index);
    // All items are recoloured because a single-selection list has just dropped its previous entry
    // as well.
    ColoringAll();
}

void ListViewBase::Deselect(int index) {
    std::erase(mSelected, index);
    ColoringAll();
}

// Toggling the selected entry of a single-selection list leaves nothing selected.
void ListViewBase::Toggle(int index) {
    if (IsSelected(index)) Deselect(index);
    else Select(index);
}

}  // namespace tessary
