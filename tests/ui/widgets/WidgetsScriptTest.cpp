// [widgets] The widgets are reachable from the scripts by name and configurable in templates: a
// template carrying them is instantiated with its references re-pointed into the copy.
#include <gtest/gtest.h>

#include "WidgetsFixture.h"
#include "ui/widgets/StarWidgets.h"
#include "ui/widgets/ToggleEx.h"

namespace tessary {
namespace {

using testing::WidgetsFixture;

// Adds the widgets to one object by their script names, gives them settings and references from
// script and C++, then instantiates the object and checks the copy. The references stay inside the
// copied tree, so in the copy they must lead to the new tab and mark and not back to the
// originals. Plain settings written by script are read back by script from the copy.
TEST(WidgetsScriptTest, AddedByNameAndCopiedWithTheirSettings) {
    WidgetsFixture f;
    SceneObject* root = f.Node("Bar");
    ASSERT_TRUE(f.env->SetGlobal("root", root));
    f.Run(R"(
        for _, name in ipairs({"ToggleEx", "ToggleItem", "UIElementSelect", "StarExtension", "UIStarExtension",
                               "DragUI", "DragIcon", "LongClickButton", "UIPointDownUpHandler", "ButtonDisableDrag",
                               "UITipsExtension", "ButtonClickSound"}) do
            assert(root:AddComponent(name) ~= nil, name)
        end
        local bar = root:GetComponent("ToggleEx")
        assert(bar.ItemsCount == 0 and bar.CurrentToggleIndex == 0)
        root:GetComponent("LongClickButton").longClickTime = 7
        root:GetComponent("ButtonClickSound")._soundEventId = 4
    )");
    SceneObject* tab = f.Node("Tab", root->transform());
    SceneObject* mark = f.Node("Mark", tab->transform());
    auto* item = tab->AddComponent<ToggleItem>();
    item->m_headSelected = mark->GetHandle();
    root->GetComponent<ToggleEx>()->m_items.push_back(Handle<ToggleItem>(item));
    // The same mark is referenced from two components on different objects, the tab's item and the
    // root's selection list, so that the copy can be checked for keeping them in agreement.
    root->GetComponent<UIElementSelect>()->_seletedObj.push_back(mark->GetHandle());

    SceneObject* copy = f.world.Instantiate(*root);
    auto* copiedBar = copy->GetComponent<ToggleEx>();
    ASSERT_EQ(copiedBar->m_items.size(), 1u);
    ToggleItem* copiedItem = copiedBar->m_items[0].TryGet();
    ASSERT_NE(copiedItem, nullptr);
    // A handle copied as it is would still resolve, but to the original tab; this check and the
    // parent check below tell the two apart.
    EXPECT_NE(copiedItem, item);
    EXPECT_EQ(copiedItem->sceneObject()->transform()->parent(), copy->transform());
    EXPECT_EQ(copiedItem->m_headSelected.TryGet()->transform()->parent(), copiedItem->transform());
    // Both references must lead to the one copied mark, not to the original or to two separate
    // copies.
    EXPECT_EQ(copy->GetComponent<UIElementSelect>()->_seletedObj[0], copiedItem->m_headSelected);
    EXPECT_EQ(copy->GetComponent("LongClickButton") != nullptr, true);
    ASSERT_TRUE(f.env->SetGlobal("copy", copy));
    f.Run(R"(
        assert(copy:GetComponent("LongClickButton").longClickTime == 7)
        assert(copy:GetComponent("ButtonClickSound")._soundEventId == 4)
    )");
}

}  // namespace
}  // namespace tessary
