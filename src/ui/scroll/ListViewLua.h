#pragma once
// ListViewLua: a list view whose entries are script values and whose items draw them through a
// script render table ("new", "SetUI", "Render", "Clear"; see ListViewLuaItem). Scrolling moves the
// items of a line that left the view to the line that came in (or, for jumps, reassigns every
// entry that no item shows), keeps the items sorted, updates the fillers and raises OnScrollUpdate.
// With visiableSize not -1 the data is padded with empty (nil) entries up to that count.
#include <memory>
#include <vector>

#include "platform/script/LuaTable.h"
#include "platform/script/LuaValue.h"
#include "platform/ui/Event.h"
#include "ui/scroll/ListViewBase.h"

namespace tessary {

class ListViewLuaItem;
class Sprite;

class ListViewLua : public ListViewBase {
    TESSARY_COMPONENT(ListViewLua, ListViewBase)

public:
    static void Reflect(ClassBuilder<ListViewLua>& c);

    LuaTable Render;
    std::shared_ptr<Sprite> selectedBackgroundImage;
    Event<> OnScrollUpdate;
    float lastTopSize = 0.0f;
    float lastBottomSize = 0.0f;
    int visiableSize = -1;

    void SetData(const LuaTable& table);
    void SetDataStable(const LuaTable& table);
    void SetListItemSize(int count);
    void SetMaxListItemSize();
    void SetPositionByIndex(int index);
    void SetPositionCenterByIndex(int index);
    LuaTable GetView(int index) const;
    int GetFirstVisibleIndex(bool strict = false) const;
    int GetLastVisibleIndex(bool strict = false) const;
    void SetDirection(int vertical, bool clamped);
    void SetSelectedBackgroundImage(std::shared_ptr<Sprite> sprite);
    // Script listener of OnScrollUpdate.
    void AddScrollUpdateListener(LuaFunction listener);

    int DataCount() const override { return static_cast<int>(mData.size()); }
    const LuaValue& DataAt(int index) const;
    void UpdateView() override;
    void ScrollUpdate();
    int topHiddenItems() const { return mTopHidden; }

protected:
    void Awake() override;
    void OnDestroy() override;
    ListViewItem* MakeItemComponent(SceneObject& object) override;
    void ColoringItem(ListViewItem& item) override;

private:
    void Pad();
    void SetDataByIndex(ListViewItem& item, int index);
    void UpdateComponentsCount();
    void MoveToPosition(float offset);

    std::vector<LuaValue> mData;
    int mTopHidden = 0;
    int mBottomHidden = 0;
    ListenerId mScrollListener;
};

}  // namespace tessary
