// [ui] The looping scroll rect and its cell sources: filling the viewport as it scrolls, pooling
// returned cells (one pool per template in multi-template mode), bank-filled cells and a click
// that every shown cell hears.
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutElement.h"
#include "ui/scroll/InitOnStart.h"
#include "ui/scroll/InitOnStartMulti.h"
#include "ui/scroll/LoopListBank.h"
#include "ui/scroll/LoopScrollRect.h"
#include "ui/scroll/ScrollIndexCallbackBase.h"
#include "platform/scene/SceneReflection.h"
#include "ScrollContainerFixture.h"

namespace tessary::testing {

// A bank whose odd items want the second template (and item 7 a template nobody has).
class AlternatingBank : public LoopListBank {
    TESSARY_COMPONENT(AlternatingBank, LoopListBank)

public:
    static void Reflect(ClassBuilder<AlternatingBank>&) {}
    int GetCellPreferredTypeIndex(int index) override { return index == 7 ? 2 : index % 2; }
};

namespace {

// A 300-high vertical looping scroll rect; cell templates 100 high.
struct LoopRectScene : ScrollContainerFixture {
    RectTransform* root = nullptr;
    RectTransform* content = nullptr;

    LoopRectScene() {
        RegisterComponent<AlternatingBank>();
        root = NewRect("Loop", canvas, {300, 300});
        content = NewRect("Content", root, {300, 300});
    }
    SceneObject* Template(const std::string& name, bool withCell) {
        SceneObject* t = NewRect(name, canvas, {300, 100})->sceneObject();
        if (withCell) {
            auto* button = t->AddComponent<Button>();
            auto* cell = t->AddComponent<ScrollIndexCallbackBase>();
            cell->m_Button = button;
            cell->m_Element = t->AddComponent<LayoutElement>();
        }
        t->SetActive(false);
        return t;
    }
    template <class List>
    List* AddList() {
        root->sceneObject()->SetActive(false);
        auto* scroll = root->sceneObject()->AddComponent<ScrollRect>();
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        scroll->SetVertical(true);
        List* list = root->sceneObject()->AddComponent<List>();
        root->sceneObject()->SetActive(true);
        return list;
    }
    void ScrollTo(float y) {
        content->SetAnchoredPosition(Vector2(0.0f, y));
        Frame();
    }
};

TEST(InitOnStartTest, ScriptFilledCellsFollowTheScrollAndAreReused) {
    LoopRectScene f;
    SceneObject* row = f.Template("Row", false);
    auto* list = f.AddList<LoopScrollRect>();
    auto* source = f.root->sceneObject()->AddComponent<InitOnStart>();
    source->item = row->GetHandle();
    ASSERT_TRUE(f.env->SetGlobal("source", source));
    f.Run(R"(
        filled, back, drags = {}, 0, {}
        source:InitLoop(20, function(cell, index) filled[#filled + 1] = index; cell.name = 'row' .. index end,
                        function(cell) back = back + 1 end)
        source:AddDragEvent(function(i) drags[#drags + 1] = i end, nil)
    )");
    EXPECT_EQ(list->totalCount, 20);
    EXPECT_EQ(list->itemTypeStart(), 0);
    EXPECT_EQ(list->itemTypeEnd(), 3);
    EXPECT_EQ(f.Int("#filled"), 3);
    EXPECT_FLOAT_EQ(list->content()->rect().height, 2000.0f);
    EXPECT_EQ(RectTransform::Of(list->GetCell(2))->anchoredPosition(), Vector2(0, -200));

    f.ScrollTo(250.0f);  // items 2..5 reach into 250..550
    EXPECT_EQ(list->itemTypeStart(), 2);
    EXPECT_EQ(list->itemTypeEnd(), 6);
    EXPECT_EQ(f.Int("back"), 2);
    EXPECT_EQ(list->GetCell(5)->sceneObject()->name(), "row5");
    float offset = 0.0f;
    EXPECT_EQ(list->GetFirstItem(offset), 2);
    EXPECT_FLOAT_EQ(offset, 50.0f);
    EXPECT_EQ(list->GetLastItem(offset), 5);
    // Only a viewport's worth of cells was ever made.
    EXPECT_LE(f.root->sceneObject()->transform()->childCount() + f.content->childCount(), 1 + 5);

    PointerEventData e(nullptr);
    list->OnDrag(e);
    EXPECT_EQ(f.Int("drags[1]"), 2);

    // Refilling from an item and an offset puts that item there.
    list->RefillCells(10, 30.0f);
    EXPECT_FLOAT_EQ(f.content->anchoredPosition().y, 1030.0f);
    EXPECT_EQ(list->GetFirstItem(offset), 10);
    EXPECT_FLOAT_EQ(offset, 30.0f);
}

TEST(InitOnStartTest, ReturnedCellsAreHandedOutAgain) {
    LoopRectScene f;
    SceneObject* row = f.Template("Row", false);
    auto* source = f.root->sceneObject()->AddComponent<InitOnStart>();
    source->item = row->GetHandle();
    SceneObject* a = source->GetObject(0);
    SceneObject* b = source->GetObject(1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    source->ReturnObject(a->transform());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), source->transform());
    EXPECT_EQ(source->GetObject(2), a);
    EXPECT_TRUE(a->activeSelf());
}

struct BankScene : LoopRectScene {
    InitOnStartMulti* source = nullptr;
    LoopScrollRectMulti* list = nullptr;
    LoopListBank* bank = nullptr;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;

    // Multi-template mode with templates A and B, or single-template mode with A.
    explicit BankScene(bool multi, bool alternating = true) {
        a = Template("A", true);
        b = Template("B", true);
        list = AddList<LoopScrollRectMulti>();
        SceneObject* holder = world.CreateObject("Source", root->transform());
        holder->SetActive(false);
        bank = alternating ? holder->AddComponent<AlternatingBank>() : holder->AddComponent<LoopListBank>();
        source = holder->AddComponent<InitOnStartMulti>();
        source->m_LoopList = list;
        source->m_LoopListBank = bank;
        source->m_IsUseMultiPrefabs = multi;
        source->m_Item = a->GetHandle();
        source->m_ItemList = {a->GetHandle(), b->GetHandle()};
        holder->SetActive(true);
        Frame();
        EXPECT_TRUE(env->SetGlobal("source", source));
    }
    ScrollIndexCallbackBase* Cell(int index) const {
        Transform* t = list->GetCell(index);
        return t ? t->sceneObject()->GetComponent<ScrollIndexCallbackBase>() : nullptr;
    }
};

TEST(InitOnStartMultiTest, EachTemplateKeepsItsOwnPool) {
    BankScene f(true);
    EXPECT_EQ(f.list->totalCount, 10);
    ASSERT_EQ(f.list->itemTypeEnd(), 3);
    EXPECT_EQ(f.Cell(0)->m_PrefabName, "A");
    EXPECT_EQ(f.Cell(1)->m_PrefabName, "B");
    EXPECT_EQ(f.Cell(2)->sceneObject()->name(), "A Cell 2");
    EXPECT_EQ(f.Cell(1)->m_UniqueID, f.bank->GetLoopListBankData(1)->UniqueID);
    EXPECT_EQ(f.Cell(1)->m_Content.AsInteger(), 2);
    SceneObject* firstB = f.Cell(1)->sceneObject();

    f.ScrollTo(200.0f);  // items 0 and 1 leave, 3 and 4 come
    EXPECT_EQ(f.source->pooledCount("A"), 0u);  // A went back and was taken again for item 4
    EXPECT_EQ(f.Cell(3)->sceneObject(), firstB);  // item 3 wants B: the returned B is reused
    EXPECT_EQ(f.Cell(3)->m_PrefabName, "B");

    // Item 7 wants a template that does not exist: no cell, a warning, the list stops there.
    f.ScrollTo(500.0f);
    EXPECT_TRUE(f.log->Contains("TempPrefab is null! CellTypeIndex: 2"));
    EXPECT_EQ(f.list->GetCell(7), nullptr);
}

TEST(InitOnStartMultiTest, SingleTemplateCellsTakeTheBankSizeAndCellsWithoutComponentStayUnbound) {
    BankScene f(false, false);
    ASSERT_NE(f.Cell(0), nullptr);
    EXPECT_FLOAT_EQ(f.Cell(0)->m_Element.TryGet()->preferredHeight(), 120.0f);
    EXPECT_EQ(RectTransform::Of(f.list->GetCell(1))->anchoredPosition(), Vector2(0, -120));

    // A template without the cell component is shown as it is, with a warning.
    SceneObject* plain = f.Template("Plain", false);
    auto* other = f.world.CreateObject("Other")->AddComponent<InitOnStartMulti>();
    other->m_Item = plain->GetHandle();
    other->m_LoopListBank = f.bank;
    SceneObject* cell = other->GetObject(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(f.log->Contains("Cell " + cell->name() + " has no ScrollIndexCallbackBase: shown without data"));
    other->ProvideData(cell->transform(), 0);  // nothing to fill
    other->ReturnObject(cell->transform());
    EXPECT_EQ(other->pooledCount(), 1u);
}

TEST(InitOnStartMultiTest, AClickRefreshesEveryShownCellAndLaterCellsSeeIt) {
    BankScene f(true);
    f.Run(R"(
        refreshed, filledWith = {}, {}
        function onRefresh(cell, id, content) refreshed[#refreshed + 1] = cell.m_IndexID .. '=' .. id end
        function onFill(cell, index, content, id, clicked) filledWith[index] = id end
    )");
    for (int i = f.list->itemTypeStart(); i < f.list->itemTypeEnd(); ++i) {
        ASSERT_TRUE(f.env->SetGlobal("cell", f.Cell(i)));
        f.Run("cell.m_OnRefreshUILua = onRefresh; cell.m_OnCellIndexLua = onFill");
    }
    f.Run("clicks = 0; cell:AddCustomClickListener(function(c) clicks = clicks + 1 end)");
    const std::string id = f.bank->GetLoopListBankData(1)->UniqueID;
    f.Frame(1.0);  // past the button's minimum time between clicks
    ASSERT_TRUE(f.Cell(1)->m_Button.TryGet()->Press());
    EXPECT_EQ(f.source->m_ClickUniqueID, id);
    EXPECT_EQ(f.source->m_ClickObject.AsInteger(), 2);
    EXPECT_EQ(f.Int("#refreshed"), 3);
    EXPECT_EQ(f.Str("refreshed[1]"), "0=" + id);
    EXPECT_EQ(f.Int("clicks"), 0);  // the custom listener sits on cell 2
    EXPECT_EQ(f.source->GetScrollIndexCallbackByIndex(2), f.Cell(2));
    EXPECT_EQ(f.source->GetScrollIndexCallbackByIndex(9), nullptr);

    // A cell filled later gets the selection through ScrollCellIndex.
    f.list->RefreshCells();
    EXPECT_EQ(f.Str("filledWith[2]"), id);
}

}  // namespace
}  // namespace tessary::testing
