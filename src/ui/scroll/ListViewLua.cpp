/*
 * Shows a list of script values with a small set of reused items. Calls that change the data end
 * in UpdateView, which sizes the container and the item set, marks each item as unbound and hands
 * over to ScrollUpdate. ScrollUpdate also runs on scroll events: it turns the scroll position into
 * a first visible entry, binds items to entries through SetDataByIndex and resizes the fillers
 * around them. mTopHidden carries the first entry from one update to the next, and mItems stays in
 * entry order.
 */
#include "ui/scroll/ListViewLua.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/scroll/ListViewLuaItem.h"

namespace tessary {
namespace {
// No first entry yet: the next scroll update reassigns every item.
constexpr int kNoFirst = std::numeric_limits<int>::min() / 2;
}  // namespace

void ListViewLua::Awake() {
    ListViewBase::Awake();
    if (ScrollRect* scroll = scrollRect()) {
        // The callback holds a handle, not the raw pointer, so an event that arrives after the
        // list is gone finds TryGet empty and does nothing.
        const Handle<ListViewLua> self(this);
        mScrollListener = scroll->onValueChanged.AddListener([self](Vector2) {
            if (ListViewLua* list = self.TryGet()) list->ScrollUpdate();
        });
    }
}

void ListViewLua::OnDestroy() {
    OnScrollUpdate.RemoveAllListeners();
    if (ScrollRect* scroll = scrollRect()) scroll->onValueChanged.RemoveListener(mScrollListener);
    ListViewBase::OnDestroy();
}

ListViewItem* ListViewLua::MakeItemComponent(SceneObject& object) {
    ListViewLuaItem* item = object.GetComponent<ListViewLuaItem>();
    // Reusing the component or adding one makes each item created here a ListViewLuaItem, which
    // the static_casts in SetDataByIndex and GetView depend on.
    return item ? item : object.AddComponent<ListViewLuaItem>();
}

const LuaValue& ListViewLua::DataAt(int index) const {
    static const LuaValue kNil;
    return index >= 0 && index < DataCount() ? mData[index] : kNil;
}

void ListViewLua::Pad() {
    // Padding only grows the data: 3 entries with visiableSize 5 get 2 nil ones, while 8 entries
    // stay 8. A later, smaller size leaves earlier padding in place until SetData starts afresh.
    if (visiableSize != -1 && DataCount() < visiableSize) mData.resize(static_cast<std::size_t>(visiableSize));
}

void ListViewLua::SetData(const LuaTable& table) {
    mData.clear();
    const std::int64_t n = table ? table.Length() : 0;
    for (std::int64_t i = 1; i <= n; ++i) mData.push_back(table.GetValue(i));
    Pad();
    UpdateView();
}

void ListViewLua::SetDataStable(const LuaTable& table) {
    const float position = ScrollPosition();
    SetData(table);
    SetScrollPosition(position);
    ScrollUpdate();
}

void ListViewLua::SetListItemSize(int count) {
    visiableSize = count;
    if (count != -1) Pad();
    UpdateView();
}

void ListViewLua::SetMaxListItemSize() { SetListItemSize(MaxVisibleItems()); }

void ListViewLua::UpdateComponentsCount() { AdjustItemCount(std::min(MaxVisibleItems(), DataCount())); }

void ListViewLua::UpdateView() {
    ResizeContainer();
    UpdateComponentsCount();
    mTopHidden = kNoFirst;  // every item gets its entry again
    // An index of -1 matches no entry, so ScrollUpdate treats every item as free. Without it,
    // items whose old index is still in range would keep showing old data.
    for (const auto& h : mItems)
        if (ListViewItem* item = h.TryGet()) item->Index = -1;
    ScrollUpdate();
    OnUpdateView.Invoke();
}

void ListViewLua::SetDataByIndex(ListViewItem& item, int index) {
    item.Index = index;
    SceneObject* object = item.sceneObject();
    if (index < 0 || index >= DataCount()) {
        object->SetActive(false);
        return;
    }
    object->SetActive(true);
    // The script render call may destroy the item, so it is looked up again before it is placed
    // and coloured.
    const Handle<ListViewItem> guard(&item);
    static_cast<ListViewLuaItem&>(item).SetData(Render, mData[index]);
    if (!guard.TryGet()) return;
    PlaceItem(item);
    ColoringItem(item);
}

int ListViewLua::GetFirstVisibleIndex(bool strict) const {
    const float step = Step();
    if (step <= 0.0f) return 0;
    const float lines = ScrollPosition() / step;
    const int line = static_cast<int>(strict ? std::ceil(lines) : std::floor(lines));
    return std::max(0, line) * ItemsPerLine();
}

int ListViewLua::GetLastVisibleIndex(bool strict) const {
    const float step = Step();
    if (step <= 0.0f) return DataCount() - 1;
    const float lines = (ScrollPosition() + ViewSize()) / step;
    const int line = static_cast<int>(strict ? std::floor(lines) : std::ceil(lines));
    return std::min(DataCount() - 1, line * ItemsPerLine());
}

void ListViewLua::ScrollUpdate() {
    std::erase_if(mItems, [](const Handle<ListViewItem>& h) { return !h.TryGet(); });
    const int perLine = ItemsPerLine();
    const int count = DataCount();
    const int maxVisible = MaxVisibleItems();
    const int oldFirst = mTopHidden;
    const int newFirst = GetFirstVisibleIndex(false);
    mTopHidden = newFirst;
    mBottomHidden = std::max(0, count - maxVisible - newFirst);
    // Moving a single line of items is valid only with a full set; a shorter list takes the
    // general branch below.
    const bool full = itemCount() == maxVisible && itemCount() >= perLine;
    if (full && oldFirst == newFirst + perLine) {
        // One line back: the last line's items become the first line.
        for (int k = 0; k < perLine; ++k) {
            Handle<ListViewItem> h = mItems.back();
            mItems.pop_back();
            mItems.insert(mItems.begin(), h);
            if (ListViewItem* item = h.TryGet()) {
                item->transform()->SetAsFirstSibling();
                // For newFirst 4 and 2 per line the back item gets entry 5, then the next one gets
                // entry 4 in front of it, so the order stays ascending.
                SetDataByIndex(*item, newFirst + perLine - 1 - k);
            }
        }
    } else if (full && oldFirst == newFirst - perLine) {
        // One line forward: the first line's items become the last line.
        for (int k = 0; k < perLine; ++k) {
            Handle<ListViewItem> h = mItems.front();
            mItems.erase(mItems.begin());
            mItems.push_back(h);
            if (ListViewItem* item = h.TryGet()) {
                item->transform()->SetAsLastSibling();
                // With newFirst 4, 6 visible and 2 per line this binds entries 8 and 9. An index
                // past the data hides the item.
                SetDataByIndex(*item, newFirst + maxVisible - perLine + k);
            }
        }
    } else if (oldFirst != newFirst) {
        // The range may run past the data: first entry 18 of 20 with 6 visible gives 18 to 23, and
        // SetDataByIndex hides the items given 20 and up.
        const int end = newFirst + std::min(count, maxVisible);
        const auto inRange = [&](int index) { return index >= newFirst && index < end; };
        std::vector<Handle<ListViewItem>> free;
        for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
            if (ListViewItem* item = it->TryGet(); item && !inRange(item->Index)) free.push_back(*it);
        std::size_t next = 0;
        for (int entry = newFirst; entry < end && next < free.size(); ++entry) {
            const bool shown = std::any_of(mItems.begin(), mItems.end(), [entry](const Handle<ListViewItem>& h) {
                const ListViewItem* item = h.TryGet();
                return item && item->Index == entry;
            });
            if (shown) continue;
            if (ListViewItem* item = free[next++].TryGet()) SetDataByIndex(*item, entry);
        }
        for (; next < free.size(); ++next)
            if (ListViewItem* item = free[next].TryGet()) SetDataByIndex(*item, -1);
        // Drawing runs scripts that may destroy items. The sort below dereferences each handle
        // unchecked, so empty ones must go first.
        std::erase_if(mItems, [](const Handle<ListViewItem>& h) { return !h.TryGet(); });
        std::stable_sort(mItems.begin(), mItems.end(), [](const Handle<ListViewItem>& a, const Handle<ListViewItem>& b) {
            const int ia = a.TryGet()->Index, ib = b.TryGet()->Index;
            // Hidden items (index -1) go last.
            if ((ia < 0) != (ib < 0)) return ib < 0;
            return ia < ib;
        });
        for (const auto& h : mItems)
            if (ListViewItem* item = h.TryGet()) item->transform()->SetAsLastSibling();
    }
    if (ListLayoutBridge* bridge = mBridge && mBridge->IsValid() ? mBridge.get() : nullptr) {
        const float step = Step();
        const int lines = (count + perLine - 1) / perLine;
        const int firstLine = std::min(newFirst / perLine, lines);
        // Example: 21 entries, 2 per line, step 100, 6 visible and newFirst 4 make 11 lines, 2
        // above and 3 shown, so top is 200 and bottom 600.
        const int shownLines = (std::min(maxVisible, std::max(0, count - newFirst)) + perLine - 1) / perLine;
        const float top = static_cast<float>(firstLine) * step;
        const float bottom = static_cast<float>(std::max(0, lines - firstLine - shownLines)) * step;
        if (top != lastTopSize || bottom != lastBottomSize) {
            lastTopSize = top;
            lastBottomSize = bottom;
            bridge->SetFiller(top, bottom);
        }
        bridge->UpdateLayout();
    }
    OnScrollUpdate.Invoke();
}

void ListViewLua::MoveToPosition(float offset) {
    SetScrollPosition(offset);
    ScrollUpdate();
}

void ListViewLua::SetPositionByIndex(int index) {
    const int i = index - 1;
    const ListLayoutBridge* bridge = layoutBridge();
    const int perGridLine = bridge && bridge->GetLayoutType() == 1 ? std::max(bridge->ConstraintCount(), 1) : 1;
    const int line = static_cast<int>(std::floor(static_cast<float>(i) / static_cast<float>(perGridLine)));
    MoveToPosition(static_cast<float>(line) * Step());
}

void ListViewLua::SetPositionCenterByIndex(int index) {
    const float step = Step();
    if (step <= 0.0f) return;
    const int c = static_cast<int>(std::ceil(ViewSize() / step));
    const ListLayoutBridge* bridge = layoutBridge();
    float offset = 0.0f;
    if (bridge && bridge->GetLayoutType() == 1) {
        const int cc = std::max(bridge->ConstraintCount(), 1);
        // With 3 lines in view and 2 per line, h is 3, so index 8 gives floor(4 / 2) = 2 steps. An
        // index below h is not shifted back, which keeps offsets from index 1 up at 0 or more.
        const int h = static_cast<int>(std::floor(c * cc * 0.5));
        offset = step * std::floor(static_cast<float>(index - 1 - (index < h ? 0 : h)) / static_cast<float>(cc));
    } else {
        // With 3 lines in view, index 8 gives 8 - 1 - 1 = 6 steps, so entry 7, counted from 0, is
        // the middle one of 6, 7 and 8.
        offset = step * static_cast<float>(index - 1 - static_cast<int>(std::floor(c * 0.5)));
    }
    MoveToPosition(offset);
}

LuaTable ListViewLua::GetView(int index) const {
    for (const auto& h : mItems) {
        const auto* item = static_cast<const ListViewLuaItem*>(h.TryGet());
        if (item && item->Index == index && index >= 0 && index < DataCount() && item->sceneObject()->activeSelf())
            return item->view;
    }
    return LuaTable();
}

void ListViewLua::SetDirection(int vertical, bool clamped) {
    Direction = vertical != 0 ? ListViewDirection::Vertical : ListViewDirection::Horizontal;
    if (ScrollRect* scroll = scrollRect()) {
        scroll->SetVertical(vertical != 0);
        scroll->SetHorizontal(vertical == 0);
        scroll->SetMovementType(clamped ? ScrollRect::MovementType::Clamped : ScrollRect::MovementType::Elastic);
    }
    mBridge = std::make_unique<ListLayoutBridge>(Container.TryGet(), IsVertical());
    UpdateView();
}

void ListViewLua::SetSelectedBackgroundImage(std::shared_ptr<Sprite> sprite) {
    selectedBackgroundImage = std::move(sprite);
    ColoringAll();
}

void ListViewLua::ColoringItem(ListViewItem& item) {
    ListViewBase::ColoringItem(item);
    if (Image* background = item.Background.TryGet())
        background->SetOverrideSprite(IsSelected(item.Index) ? selectedBackgroundImage : nullptr);
}

void ListViewLua::AddScrollUpdateListener(LuaFunction listener) {
    if (!listener) return;
    OnScrollUpdate.AddListener([listener] { listener.Call(); });
}

}  // namespace tessary
