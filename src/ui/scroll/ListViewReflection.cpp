// What scripts, scene files and cloning see of the list views, the looping scroll rect, its cell
// sources and data bank, and the small scroll helpers.
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/scroll/InitOnStart.h"
#include "ui/scroll/InitOnStartMulti.h"
#include "ui/scroll/ListViewLua.h"
#include "ui/scroll/ListViewLuaItem.h"
#include "ui/scroll/LoopListBank.h"
#include "ui/scroll/LoopScrollRect.h"
#include "ui/scroll/LoopScrollView.h"
#include "ui/scroll/ScrollIndexCallbackBase.h"
#include "ui/scroll/ScrollRectDiffSnap.h"
#include "ui/scroll/ScrollRectExtension.h"
#include "ui/scroll/UIListView.h"

namespace tessary {

// ---- list views

void ListViewItem::Reflect(ClassBuilder<ListViewItem>& c) {
    c.Doc("An item of a list view: the entry it shows and the graphics its selection colours.");
    // Bookkeeping of the list, counted from 0 with -1 for an item that shows nothing: UpdateView
    // resets it and SetDataByIndex writes it. A script that changes it misleads ScrollUpdate,
    // which reads it to decide which items are free.
    c.Field("Index", &ListViewItem::Index, kUsageScript);
    c.Field("Background", &ListViewItem::Background);
    c.Field("Foreground", &ListViewItem::Foreground);
}

void ListViewBase::Reflect(ClassBuilder<ListViewBase>& c) {
    using L = ListViewBase;
    c.Doc("A virtualised list of entries shown by the items of the visible lines.");
    c.Field("DefaultItem", &L::DefaultItem);
    c.Field("Container", &L::Container);
    // Writing this sets only the value. ListViewLua::SetDirection also switches the scroll rect's
    // axis, makes a new layout bridge and updates the view.
    c.Field("Direction", &L::Direction);
    c.Field("Multiple", &L::Multiple);
    c.Field("DefaultColor", &L::DefaultColor);
    c.Field("DefaultBackgroundColor", &L::DefaultBackgroundColor);
    c.Field("SelectedColor", &L::SelectedColor);
    c.Field("SelectedBackgroundColor", &L::SelectedBackgroundColor);
    c.Field("FadeDuration", &L::FadeDuration);
    // The leading plus turns the lambda into a plain function pointer, so accessors in this style
    // cannot capture anything. Returning the event's address lets scripts reach the list's own
    // event, not a copy. ListViewLua raises it last in UpdateView, after the items are bound.
    c.Property("OnUpdateView", +[](L& l) { return &l.OnUpdateView; });
    c.Method("Select", &L::Select).Args({"index"});
    c.Method("Deselect", &L::Deselect).Args({"index"});
    c.Method("IsSelected", &L::IsSelected).Args({"index"});
    c.Property("SelectedIndex", &L::SelectedIndex);
    // The spelling is part of the contract: scripts look members up by these strings, so a C++
    // member can be renamed but its string cannot without changing its users. The lambda's deduced
    // return type drops any reference, so callers receive a value.
    c.Property("SelectedIndicies", +[](const L& l) { return l.SelectedIndicies(); });
    // A pointer to a virtual member still dispatches on the object, so a ListViewLua answers with
    // its own override, whose count includes the nil entries added as padding.
    c.Method("DataCount", &L::DataCount);
    // Also virtual. In ListViewLua it binds every item again, so all shown entries are redrawn,
    // while ScrollUpdate alone draws just the entries that came in.
    c.Method("UpdateView", &L::UpdateView);
    c.Method("MaxVisibleItems", &L::MaxVisibleItems);
    c.Method("ItemsPerLine", &L::ItemsPerLine);
}

void ListViewLuaItem::Reflect(ClassBuilder<ListViewLuaItem>& c) {
    c.Doc("An item of a script list view; view is its script view table.");
    // Empty until the item's first SetData with a render table. SetData takes a filled view as the
    // sign that new and SetUI have run, so clearing it from a script makes both run again.
    c.Field("view", &ListViewLuaItem::view, kUsageScript);
    c.Field("newfunc", &ListViewLuaItem::newfunc);
    c.Field("setuifunc", &ListViewLuaItem::setuifunc);
    c.Field("renderfunc", &ListViewLuaItem::renderfunc);
    c.Field("clearfunc", &ListViewLuaItem::clearfunc);
}

void ListViewLua::Reflect(ClassBuilder<ListViewLua>& c) {
    using L = ListViewLua;
    c.Doc("A list view of script values drawn by a render table (new, SetUI, Render, Clear).");
    // Assigning stores the table and draws nothing by itself. Items that already have a view keep
    // it and draw it with the new table's Render, but Clear still comes from the table that made
    // the view. While this is empty, items are activated but not drawn.
    c.Field("Render", &L::Render, kUsageScript);
    // Writing the field alone pads nothing until the next SetData; SetListItemSize pads and
    // updates at once. -1 turns padding off.
    c.Field("visiableSize", &L::visiableSize);
    c.Field("lastTopSize", &L::lastTopSize, kUsageScript);
    c.Field("lastBottomSize", &L::lastBottomSize, kUsageScript);
    // Goes through the setter because shown items must be recoloured; a plain field would leave
    // them with the old sprite until their next colouring.
    c.Property("SelectedBackgroundImage", +[](const L& l) { return l.selectedBackgroundImage; },
               +[](L& l, std::shared_ptr<Sprite> s) { l.SetSelectedBackgroundImage(std::move(s)); });
    // Raised at the end of every ScrollUpdate, so one call may raise it more than once:
    // SetDataStable does so at least twice, within SetData and again after restoring the position.
    // A listener that calls UpdateView or ScrollUpdate enters the update again.
    c.Property("OnScrollUpdate", +[](L& l) { return &l.OnScrollUpdate; });
    // Table entry n becomes list entry n - 1, so the value at 1 is the one behind GetView(0).
    // Without a table the list holds only its padding.
    c.Method("SetData", &L::SetData).Args({"table"}).Doc("entries 1..n of the table (padded to visiableSize)");
    c.Method("SetDataStable", &L::SetDataStable).Args({"table"}).Doc("as SetData, keeping the scroll position");
    c.Method("SetListItemSize", &L::SetListItemSize).Args({"count"});
    c.Method("SetMaxListItemSize", &L::SetMaxListItemSize);
    // The two position methods count from 1, while GetView and the visible-index methods count
    // from 0: to move to the entry behind GetView(4), pass 5.
    c.Method("SetPositionByIndex", &L::SetPositionByIndex).Args({"index"}).Doc("1-based entry at the start");
    c.Method("SetPositionCenterByIndex", &L::SetPositionCenterByIndex).Args({"index"});
    c.Method("GetView", &L::GetView).Args({"index"}).Doc("the view table of a shown entry (0-based), nil otherwise");
    // Registered twice, since a member pointer carries no default arguments: the form without
    // arguments has to spell out strict as false.
    c.Method("GetFirstVisibleIndex", +[](const L& l) { return l.GetFirstVisibleIndex(false); });
    c.Method("GetFirstVisibleIndex", &L::GetFirstVisibleIndex).Args({"strict"});
    c.Method("GetLastVisibleIndex", +[](const L& l) { return l.GetLastVisibleIndex(false); });
    c.Method("GetLastVisibleIndex", &L::GetLastVisibleIndex).Args({"strict"});
    c.Method("SetDirection", &L::SetDirection).Args({"vertical", "clamped"});
    c.Method("ScrollUpdate", &L::ScrollUpdate);
}

void UIListView::Reflect(ClassBuilder<UIListView>& c) {
    using U = UIListView;
    c.Doc("A plain list: one cell per entry, reused on refresh.");
    // The quoted names are separate from the C++ enumerators and nothing checks that they match,
    // so a new enumerator has no name here until it gets its own Value call.
    c.Enum<U::TriggerEnum>("TriggerEnum")
        .Value("NoTrigger", U::TriggerEnum::NoTrigger)
        .Value("TriggerAndEvent", U::TriggerEnum::TriggerAndEvent)
        .Value("TriggerAndNoEvent", U::TriggerEnum::TriggerAndNoEvent);
    c.Field("cellTemplate", &U::cellTemplate);
    c.Field("isTriggerToggle", &U::isTriggerToggle);
    c.Field("isAsync", &U::isAsync);
    c.Field("m_FuncOnClickCallBack", &U::m_FuncOnClickCallBack, kUsageScript);
    c.Field("totalCount", &U::totalCount, kUsageScript);
    c.Field("m_curNum", &U::m_curNum, kUsageScript);
    c.Field("m_cellName", &U::m_cellName, kUsageScript);
    c.Field("cellList", &U::cellList, kUsageScript);
    // Argument names are listed in the order of the C++ parameters. They are plain strings, so the
    // compiler does not notice when parameters are added or swapped and the names are not.
    c.Method("InitLoop", &U::InitLoop).Args({"count", "callback", "returnCallback"});
    c.Method("RefreshAll", &U::RefreshAll).Args({"count"});
    c.Method("RefreshCells", &U::RefreshCells);
    c.Method("UpdateCell", &U::UpdateCell).Args({"index"}).Doc("refills cell index (1-based)");
    c.Method("GetCell", &U::GetCell).Doc("makes and fills one more cell");
    c.Method("DisposeAll", &U::DisposeAll);
    c.Method("DestroyCells", &U::DestroyCells);
    c.Method("IsCellNull", &U::IsCellNull);
    c.Method("GetTriggerType", &U::GetTriggerType);
}

// ---- carousel and scroll helpers

void LoopScrollView::Reflect(ClassBuilder<LoopScrollView>& c) {
    using V = LoopScrollView;
    c.Doc("A carousel over the children of a content node, optionally looping.");
    c.Enum<V::ScrollType>("ScrollType").Value("Horizontal", V::ScrollType::Horizontal).Value("Vertical", V::ScrollType::Vertical);
    c.Enum<V::DragDirection>("DragDirection")
        .Value("Up", V::DragDirection::Up)
        .Value("Down", V::DragDirection::Down)
        .Value("Left", V::DragDirection::Left)
        .Value("Right", V::DragDirection::Right);
    c.Field("m_IsLoop", &V::m_IsLoop);
    c.Field("m_ScrollType", &V::m_ScrollType);
    c.Field("m_CanScrollSpeed", &V::m_CanScrollSpeed);
    c.Field("m_Content", &V::m_Content);
    c.Field("m_ShowItemCount", &V::m_ShowItemCount);
    c.Field("m_ItemWidth", &V::m_ItemWidth);
    c.Field("m_TweenMoveSpeed", &V::m_TweenMoveSpeed);
    c.Field("m_IsHighlightShow", &V::m_IsHighlightShow);
    c.Field("m_HighlightScale", &V::m_HighlightScale);
    c.Field("m_TweenScaleDuration", &V::m_TweenScaleDuration);
    c.Field("m_CurrentItemIndex", &V::m_CurrentItemIndex, kUsageScript);
    c.Field("ScrollEndLua", &V::ScrollEndLua, kUsageScript);
    c.Method("Init", &V::Init).Args({"index"});
    // Only this one form is registered, with all three arguments named; a shorter call would need
    // its own lambda, as RefillCells has below.
    c.Method("ShowItem", &V::ShowItem).Args({"index", "isFindIndex", "showTween"});
    c.Method("ShowIndex", &V::ShowIndex).Args({"n"});
    c.Method("ShowItemDir", &V::ShowItemDir).Args({"dir"});
    c.Method("Drag", &V::Drag);
    c.Method("OnEndDrag", &V::OnEndDrag);
    c.Method("OnClickItem", &V::OnClickItem).Args({"item"});
    c.Method("GetRealIndex", &V::GetRealIndex).Args({"position"});
    c.Method("GetItemIndex", &V::GetItemIndex).Args({"child"});
    c.Method("ItemAt", &V::ItemAt).Args({"position"});
}

void ScrollRectDiffSnap::Reflect(ClassBuilder<ScrollRectDiffSnap>& c) {
    c.Doc("Moves a second layer in proportion to a scroll view's content.");
    c.Field("scrollRect", &ScrollRectDiffSnap::scrollRect);
    c.Field("targetContent", &ScrollRectDiffSnap::targetContent);
    c.Field("speedDifference", &ScrollRectDiffSnap::speedDifference);
    c.Field("isAwake", &ScrollRectDiffSnap::isAwake, kUsageScript);
    c.Method("Init", &ScrollRectDiffSnap::Init);
}

void ScrollRectExtension::Reflect(ClassBuilder<ScrollRectExtension>& c) {
    using X = ScrollRectExtension;
    c.Doc("A scroll view passing drags across its axis to the enclosing scroll view.");
    c.Enum<X::Direction>("Direction").Value("Horizontal", X::Direction::Horizontal).Value("Vertical", X::Direction::Vertical);
    c.Field("upperScroll", &X::upperScroll, kUsageScript);
    c.Field("dir", &X::dir, kUsageScript);
    c.Field("dragDir", &X::dragDir, kUsageScript);
}

// ---- looping scroll rect, cell sources and data bank

void LoopScrollCellSource::Reflect(ClassBuilder<LoopScrollCellSource>& c) {
    c.Doc("Hands out, takes back and fills the cells of a looping scroll rect.");
    c.Method("GetObject", &LoopScrollCellSource::GetObject).Args({"index"});
    c.Method("ReturnObject", &LoopScrollCellSource::ReturnObject).Args({"cell"});
    c.Method("ProvideData", &LoopScrollCellSource::ProvideData).Args({"cell", "index"});
}

void LoopScrollRect::Reflect(ClassBuilder<LoopScrollRect>& c) {
    using R = LoopScrollRect;
    c.Doc("A long list shown with a few reused cells from a cell source.");
    c.Field("totalCount", &R::totalCount);
    c.Field("reverseDirection", &R::reverseDirection);
    c.Field("spacing", &R::spacing);
    c.Field("defaultCellSize", &R::defaultCellSize);
    c.Field("prefabSource", &R::prefabSource);
    c.Field("dataSource", &R::dataSource);
    // Three forms share one name, told apart by their arguments: none means (0, 0), a start item
    // such as 5 means (5, 0), and the last passes both through.
    c.Method("RefillCells", +[](R& r) { r.RefillCells(0, 0.0f); });
    c.Method("RefillCells", +[](R& r, int start) { r.RefillCells(start, 0.0f); }).Args({"startItem"});
    c.Method("RefillCells", &R::RefillCells).Args({"startItem", "contentOffset"});
    c.Method("RefreshCells", &R::RefreshCells);
    c.Method("ClearCells", &R::ClearCells);
    // The C++ method returns the item and writes the offset through a reference; both are packed
    // into one value here, so item 12 with offset 3.5 becomes (12, 3.5). offset starts at 0, which
    // keeps y defined if the method leaves it alone. As a float, x is exact for item numbers up to
    // 16777216.
    c.Method("GetFirstItem", +[](R& r) { float offset = 0.0f; const int i = r.GetFirstItem(offset); return Vector2(static_cast<float>(i), offset); })
        .Doc("(item, offset) as x and y");
    c.Method("GetLastItem", +[](R& r) { float offset = 0.0f; const int i = r.GetLastItem(offset); return Vector2(static_cast<float>(i), offset); })
        .Doc("(item, offset) as x and y");
    c.Property("horizontal", &R::horizontal);
    c.Property("vertical", &R::vertical);
    // Wrapped in a Handle, so a script that keeps it past the object's life gets an empty handle
    // instead of a dangling pointer. No setter is given.
    c.Property("content", +[](const R& r) { return Handle<RectTransform>(r.content()); });
    c.Property("itemTypeStart", &R::itemTypeStart);
    c.Property("itemTypeEnd", &R::itemTypeEnd);
    c.Method("GetCell", &R::GetCell).Args({"index"});
}

void LoopScrollRectMulti::Reflect(ClassBuilder<LoopScrollRectMulti>& c) {
    c.Doc("A looping scroll rect whose cell source picks a template per item.");
}

void InitOnStart::Reflect(ClassBuilder<InitOnStart>& c) {
    c.Doc("Cell source of a looping scroll rect with one template; filling goes to script callbacks.");
    c.Field("item", &InitOnStart::item);
    c.Field("loopScroll", &InitOnStart::loopScroll);
    // Scripts call InitLoop, but the C++ method behind it is InitLoopLua; search for that name
    // when following a call.
    c.Method("InitLoop", &InitOnStart::InitLoopLua).Args({"showCount", "action", "reCb"})
        .Doc("action(cell, index) fills a cell, reCb(cell) hears of a returned one");
    c.Method("AddDragEvent", &InitOnStart::AddDragEvent).Args({"dragCb", "endDragCb"});
    c.Method("CallBackOnDrag", &InitOnStart::CallBackOnDrag);
    c.Method("CallBackOnEndDrag", &InitOnStart::CallBackOnEndDrag);
    // Computed from the pool's size on each read, so it cannot go stale, and given no setter. The
    // pool itself is not registered; the cast turns the unsigned size into an int.
    c.Property("pooledCount", +[](const InitOnStart& s) { return static_cast<int>(s.pool.size()); });
}

void InitOnStartMulti::Reflect(ClassBuilder<InitOnStartMulti>& c) {
    using M = InitOnStartMulti;
    c.Doc("Cell source of a looping scroll rect fed by a data bank, one pool per template.");
    c.Field("m_LoopList", &M::m_LoopList);
    c.Field("m_LoopListBank", &M::m_LoopListBank);
    c.Field("m_IsUseMultiPrefabs", &M::m_IsUseMultiPrefabs);
    c.Field("m_Item", &M::m_Item);
    c.Field("m_ItemList", &M::m_ItemList);
    c.Field("m_ClickUniqueID", &M::m_ClickUniqueID, kUsageScript);
    c.Field("m_ClickObject", &M::m_ClickObject, kUsageScript);
    c.Method("OnButtonScrollIndexCallbackClick", &M::OnButtonScrollIndexCallbackClick)
        .Args({"cell", "index", "content", "clickId"});
    c.Method("GetScrollIndexCallbackByIndex", &M::GetScrollIndexCallbackByIndex).Args({"index"});
    c.Method("Reload", &M::Reload).Doc("count from the bank, filled again from item 0");
}

void LoopListBankData::Reflect(ClassBuilder<LoopListBankData>& c) {
    c.Doc("One entry of a loop list bank: a content value and its unique id.");
    c.Field("Content", &LoopListBankData::Content, kUsageScript);
    c.Field("UniqueID", &LoopListBankData::UniqueID, kUsageScript);
    c.Method("IsEmpty", &LoopListBankData::IsEmpty);
}

void LoopListBankBase::Reflect(ClassBuilder<LoopListBankBase>& c) {
    c.Doc("The data of a bank-fed looping scroll rect.");
    // The reading methods are registered on this base and the editing ones on LoopListBank, so a
    // script that needs AddContent or SetContents must hold a LoopListBank.
    c.Method("GetListLength", &LoopListBankBase::GetListLength);
    c.Method("GetLoopListBankData", &LoopListBankBase::GetLoopListBankData).Args({"index"});
    c.Method("GetCellPreferredTypeIndex", &LoopListBankBase::GetCellPreferredTypeIndex).Args({"index"});
    c.Method("GetCellPreferredSize", &LoopListBankBase::GetCellPreferredSize).Args({"index"});
}

void LoopListBank::Reflect(ClassBuilder<LoopListBank>& c) {
    using B = LoopListBank;
    c.Doc("A loop list bank keeping its entries in a list.");
    c.Field("m_ContentsForInitData", &B::m_ContentsForInitData);
    c.Field("m_CellSizes", &B::m_CellSizes);
    c.Method("InitLoopListBankDataList", &B::InitLoopListBankDataList);
    // Any reference the C++ method gives is dropped by the lambda, so hand a changed list back
    // through SetLoopListBankDatas rather than rely on editing the returned one.
    c.Method("GetLoopListBankDatas", +[](B& b) { return b.GetLoopListBankDatas(); });
    c.Method("SetLoopListBankDatas", &B::SetLoopListBankDatas).Args({"datas"});
    c.Method("FindUniqueID", &B::FindUniqueID).Args({"id"});
    c.Method("AddContent", &B::AddContent).Args({"content"});
    c.Method("DelContentByIndex", &B::DelContentByIndex).Args({"index"});
    c.Method("SetContents", &B::SetContents).Args({"contents"});
}

void ScrollIndexCallbackBase::Reflect(ClassBuilder<ScrollIndexCallbackBase>& c) {
    using S = ScrollIndexCallbackBase;
    c.Doc("The cell component of a bank-fed looping scroll rect.");
    c.Field("m_Element", &S::m_Element);
    c.Field("m_Button", &S::m_Button);
    c.Field("m_IndexID", &S::m_IndexID, kUsageScript);
    c.Field("m_UniqueID", &S::m_UniqueID, kUsageScript);
    c.Field("m_PrefabName", &S::m_PrefabName, kUsageScript);
    c.Field("m_Content", &S::m_Content, kUsageScript);
    c.Field("m_IsRename", &S::m_IsRename);
    c.Field("m_OnCellIndexLua", &S::m_OnCellIndexLua, kUsageScript);
    c.Field("m_OnRefreshUILua", &S::m_OnRefreshUILua, kUsageScript);
    c.Property("m_OnClick_Custom", +[](S& s) { return &s.m_OnClick_Custom; });
    c.Method("ScrollCellIndex", +[](S& s, int index, LuaValue content) { s.ScrollCellIndex(index, std::move(content)); })
        .Args({"index", "content"});
    c.Method("RefreshUI", &S::RefreshUI).Args({"clickId", "clickObject"});
    c.Method("SetLayoutElementPreferredWidth", &S::SetLayoutElementPreferredWidth).Args({"width"});
    c.Method("SetLayoutElementPreferredHeight", &S::SetLayoutElementPreferredHeight).Args({"height"});
    c.Method("SetIsRename", &S::SetIsRename).Args({"rename"});
    c.Method("AddCustomClickListener", &S::AddCustomClickListener).Args({"listener"});
    // The getters and setters from here on touch the stored field and nothing else. SetIndexID and
    // SetContent, for example, run no script callback and draw nothing, so they do not refresh the
    // cell.
    c.Method("GetIndexID", +[](const S& s) { return s.m_IndexID; });
    c.Method("SetIndexID", +[](S& s, int v) { s.m_IndexID = v; }).Args({"id"});
    c.Method("GetUniqueID", +[](const S& s) { return s.m_UniqueID; });
    c.Method("SetUniqueID", +[](S& s, std::string v) { s.m_UniqueID = std::move(v); }).Args({"id"});
    c.Method("GetPrefabName", +[](const S& s) { return s.m_PrefabName; });
    c.Method("SetPrefabName", +[](S& s, std::string v) { s.m_PrefabName = std::move(v); }).Args({"name"});
    c.Method("GetContent", +[](const S& s) { return s.m_Content; });
    c.Method("SetContent", +[](S& s, LuaValue v) { s.m_Content = std::move(v); }).Args({"content"});
}

}  // namespace tessary
