// [widgets] Widgets and effect components read from a scene file: settings and references inside
// the file arrive before the components wake (the star display finds its six nodes, the tab bar
// its tabs).
#include <gtest/gtest.h>

#include "WidgetsFixture.h"
#include "platform/serial/SceneFile.h"
#include "ui/visuals/EffectShow.h"
#include "ui/visuals/GuideMaskController.h"
#include "ui/widgets/PressWidgets.h"
#include "ui/widgets/StarWidgets.h"
#include "ui/widgets/ToggleEx.h"

namespace tessary {
namespace {

using testing::WidgetsFixture;

// Loads a single screen from scene text and checks that settings, references and the work done on
// waking all agree with it. Objects and components carry an "id", and a "ref" elsewhere in the
// text points to it, even when the target comes later, as with the bar's tabs. The screen's
// components are listed before its children, so the references must be resolved before the bar
// selects a tab or the star display counts its nodes.
constexpr const char* kScene = R"({"roots": [
  {"name": "Screen", "transform": {"type": "RectTransform"},
   "components": [
     {"type": "ToggleEx", "fields": {"m_items": [{"ref": 10}, {"ref": 20}]}},
     {"type": "LongClickButton", "fields": {"longClickTime": 7}},
     {"type": "UIStarExtension", "fields": {"_starList": [{"ref": 1}, {"ref": 2}, {"ref": 3}, {"ref": 4}, {"ref": 5}, {"ref": 6}]}},
     {"type": "EffectShow", "fields": {"animationname": "Show", "delaytime": [0, 15], "delayobj": [{"ref": 3}, {"ref": 4}]}}
   ],
   "children": [
     {"name": "Tab0", "components": [{"type": "ToggleItem", "id": 10, "fields": {"m_headSelected": {"ref": 11}}}],
      "children": [{"name": "Sel0", "id": 11, "active": false}]},
     {"name": "Tab1", "components": [{"type": "ToggleItem", "id": 20, "fields": {"m_headSelected": {"ref": 21}}}],
      "children": [{"name": "Sel1", "id": 21, "active": true}]},
     {"name": "Plate5", "id": 1, "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}, {"name": "e"}]},
     {"name": "Plate4", "id": 2, "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}]},
     {"name": "R10", "id": 3}, {"name": "R11", "id": 4}, {"name": "R12", "id": 5}, {"name": "R13", "id": 6},
     {"name": "Mask", "transform": {"type": "RectTransform"},
      "components": [{"type": "Image"}, {"type": "GuideMaskController", "fields": {"max_Circle": 900, "offset_Height": 4}}]}
   ]}
]})";

TEST(WidgetsFileTest, SettingsAndReferencesComeFromTheFile) {
    WidgetsFixture f;
    const SceneLoadResult scene = LoadSceneText(f.world, kScene, "widgets.scene.json");
    ASSERT_TRUE(scene.ok) << scene.error;
    SceneObject* screen = scene.roots.at(0);
    auto* bar = screen->GetComponent<ToggleEx>();
    ASSERT_EQ(bar->ItemsCount(), 2);
    EXPECT_EQ(bar->CurrentToggleIndex(), 0);  // enabled: tab 0 selected
    const Transform* t = screen->transform();
    EXPECT_TRUE(t->Find("Tab0/Sel0")->sceneObject()->activeSelf());
    // The file stores the opposite of the expected marks, Sel0 off and Sel1 on, so both checks
    // pass only if the bar really applied its selection to the referenced nodes.
    EXPECT_FALSE(t->Find("Tab1/Sel1")->sceneObject()->activeSelf());
    EXPECT_EQ(screen->GetComponent<LongClickButton>()->longClickTime, 7);
    auto* stars = screen->GetComponent<UIStarExtension>();
    EXPECT_TRUE(stars->isAwake);
    // Only the first two star entries have small-star groups: Plate5 with five children and Plate4
    // with four.
    ASSERT_EQ(stars->_lowStarList.size(), 2u);
    EXPECT_EQ(stars->_lowStarList[0].size(), 5u);
    EXPECT_EQ(stars->_lowStarList[1].size(), 4u);
    auto* show = screen->GetComponent<EffectShow>();
    EXPECT_EQ(show->delaytime, (std::vector<float>{0, 15}));
    // The second entry refers to id 4, which is R11; the star list refers to the same node, so one
    // id can serve several components.
    EXPECT_EQ(show->delayobj.at(1).TryGet()->name(), "R11");
    auto* mask = t->Find("Mask")->sceneObject()->GetComponent<GuideMaskController>();
    EXPECT_EQ(mask->max_Circle, 900);
    EXPECT_EQ(mask->offset_Height, 4);
    // This is the error the star display logs on waking when its list is wrong, so its absence
    // shows that the six references were there by then.
    EXPECT_FALSE(f.log->Contains("星的数量错误")) << f.log->Text();
}

}  // namespace
}  // namespace tessary
