#include <gtest/gtest.h>

#include <cmath>

#include "UiFixtures.h"
#include "platform/events/EventSystem.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"

namespace tessary {
namespace {

class RaycastTest : public ::testing::Test, public testing::UiFixture {
protected:
    RaycastTest() { raycaster = canvas->sceneObject()->AddComponent<GraphicRaycaster>(); }

    Image* Box(const std::string& name, Transform* parent, Vector2 screenCentre, Vector2 size) {
        RectTransform* rt = NewRect(name, parent);
        rt->SetSizeDelta(size);
        rt->SetPosition({screenCentre.x, screenCentre.y, 0});
        return rt->sceneObject()->AddComponent<Image>();
    }
    std::vector<std::string> Hits(Vector2 at, GraphicRaycaster* r = nullptr) {
        PointerEventData data;
        data.position = at;
        std::vector<RaycastResult> results;
        (r ? r : raycaster)->Raycast(data, results);
        std::vector<std::string> names;
        for (const auto& hit : results) names.push_back(hit.object()->name());
        return names;
    }
    using Names = std::vector<std::string>;

    Canvas* canvas = MakeCanvas();
    GraphicRaycaster* raycaster = nullptr;
};

TEST_F(RaycastTest, TopmostFirstWithGroupsAndTargets) {
    Image* back = Box("back", canvas->transform(), {400, 300}, {200, 200});
    Image* front = Box("front", canvas->transform(), {400, 300}, {100, 100});
    RectTransform* panel = NewRect("panel", canvas->transform());
    Image* inPanel = Box("inPanel", panel, {400, 300}, {50, 50});
    EXPECT_EQ(Hits({400, 300}), (Names{"inPanel", "front", "back"}));
    EXPECT_EQ(Hits({460, 300}), (Names{"back"}));
    EXPECT_EQ(Hits({500, 300}), Names{});        // the maximum edge is outside
    EXPECT_EQ(Hits({300, 200}), Names{"back"});  // the minimum edge is inside

    auto* group = panel->sceneObject()->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(Hits({400, 300}), (Names{"front", "back"}));
    // A group that ignores its parents decides alone.
    auto* own = inPanel->sceneObject()->AddComponent<CanvasGroup>();
    own->SetIgnoreParentGroups(true);
    EXPECT_EQ(Hits({400, 300}), (Names{"inPanel", "front", "back"}));
    own->SetIgnoreParentGroups(false);
    group->SetEnabled(false);  // a disabled group does not block
    EXPECT_EQ(Hits({400, 300}), (Names{"inPanel", "front", "back"}));

    front->SetRaycastTarget(false);
    back->SetEnabled(false);
    EXPECT_EQ(Hits({400, 300}), (Names{"inPanel"}));
    inPanel->sceneObject()->SetActive(false);
    EXPECT_EQ(Hits({400, 300}), Names{});

    // Draw order follows the hierarchy, also after a sibling move.
    front->SetRaycastTarget(true);
    back->SetEnabled(true);
    back->transform()->SetAsLastSibling();
    EXPECT_EQ(Hits({400, 300}), (Names{"back", "front"}));
    // Padding shrinks the hit area.
    back->SetRaycastPadding({0, 0, 150, 0});
    EXPECT_EQ(Hits({400, 300}), (Names{"front"}));
}

TEST_F(RaycastTest, RotatedGraphicsAndOffscreenPoints) {
    Image* bar = Box("bar", canvas->transform(), {600, 300}, {100, 20});
    bar->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    EXPECT_EQ(Hits({600, 340}), Names{"bar"});
    EXPECT_EQ(Hits({640, 300}), Names{});
    // Turned away from the viewer it is ignored (unless reversed graphics are allowed).
    bar->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(Hits({600, 300}), Names{});
    raycaster->SetIgnoreReversedGraphics(false);
    EXPECT_EQ(Hits({600, 300}), Names{"bar"});
    Box("big", canvas->transform(), {400, 300}, {2000, 2000});
    EXPECT_EQ(Hits({-5, 300}), Names{});  // outside the screen
}

TEST_F(RaycastTest, MasksClipHitsAndCullHiddenGraphics) {
    RectTransform* window = NewRect("window", canvas->transform());
    window->SetSizeDelta({100, 100});
    window->SetPosition({400, 300, 0});
    window->sceneObject()->AddComponent<RectMask2D>();
    Image* inside = Box("inside", window, {420, 300}, {100, 40});  // 370..470: half outside
    Image* away = Box("away", window, {700, 300}, {40, 40});
    Update();
    EXPECT_FALSE(inside->cull());
    EXPECT_TRUE(away->cull());
    EXPECT_TRUE(inside->hasClipRect());
    EXPECT_EQ(Hits({440, 300}), Names{"inside"});
    EXPECT_EQ(Hits({460, 300}), Names{});  // outside the window
    EXPECT_EQ(Hits({700, 300}), Names{});  // culled
    away->rectTransform()->SetPosition({380, 300, 0});
    Update();
    EXPECT_FALSE(away->cull());
    EXPECT_EQ(Hits({380, 300}), (Names{"away", "inside"}));

    // A stencil mask filters the same way through its own rectangle.
    window->sceneObject()->GetComponent<RectMask2D>()->SetEnabled(false);
    EXPECT_EQ(Hits({460, 300}), Names{"inside"});
    window->sceneObject()->AddComponent<Image>()->SetRaycastTarget(false);
    auto* mask = window->sceneObject()->AddComponent<Mask>();
    EXPECT_TRUE(mask->MaskEnabled());
    EXPECT_EQ(inside->stencilDepth(), 1);
    EXPECT_EQ(Hits({460, 300}), Names{});
}

TEST_F(RaycastTest, CanvasSortingOrderDecidesAcrossCanvases) {
    Box("under", canvas->transform(), {400, 300}, {100, 100});
    Canvas* top = MakeCanvas("top");
    top->SetSortingOrder(5);
    auto* topRaycaster = top->sceneObject()->AddComponent<GraphicRaycaster>();
    Box("over", top->transform(), {400, 300}, {100, 100});
    EXPECT_EQ(topRaycaster->sortOrderPriority(), 5);
    auto* es = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    PointerEventData data;
    data.position = {400, 300};
    std::vector<RaycastResult> results;
    es->RaycastAll(data, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].object()->name(), "over");
    EXPECT_EQ(results[1].object()->name(), "under");
    top->SetSortingOrder(-1);
    es->RaycastAll(data, results);
    EXPECT_EQ(results[0].object()->name(), "under");
}

TEST_F(RaycastTest, CameraCanvasHitsAtThePlaneDistance) {
    SceneObject* camObject = world.CreateObject("cam");
    auto* camera = camObject->AddComponent<Camera>();
    camObject->transform()->SetPosition({0, 0, -20});
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(10);
    RectTransform* rt = NewRect("centre", canvas->transform());
    rt->SetSizeDelta({100, 100});  // canvas units: a 100 x 100 pixel square in the screen centre
    rt->sceneObject()->AddComponent<Image>();
    EXPECT_EQ(raycaster->eventCamera(), camera);
    PointerEventData data;
    data.position = {440, 330};
    std::vector<RaycastResult> results;
    raycaster->Raycast(data, results);
    ASSERT_EQ(results.size(), 1u);
    // The ray starts on the near plane (0.3) and meets the canvas plane 10 in front of the camera.
    const float angle = std::atan2(std::hypot(40.0f, 30.0f), 300.0f / std::tan(30.0f * Mathf::Deg2Rad));
    EXPECT_NEAR(results[0].distance, (10.0f - 0.3f) / std::cos(angle), 1e-3);
    data.position = {460, 300};
    raycaster->Raycast(data, results);
    EXPECT_EQ(results.size(), 1u);  // 450 is the edge, 460 outside: only the earlier hit remains
}

// Through the event system and the injected input: a tap clicks, a drag scrolls - also when it
// starts on a button inside the scroll view.
TEST_F(RaycastTest, TouchesClickButtonsAndDragScrollViews) {
    SceneObject* esObject = world.CreateObject("EventSystem");
    esObject->AddComponent<EventSystem>();
    esObject->AddComponent<StandaloneInputModule>();

    RectTransform* view = NewRect("scroll", canvas->transform());
    view->SetSizeDelta({200, 200});
    view->sceneObject()->AddComponent<Image>();
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    RectTransform* content = NewRect("content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetInertia(false);
    RectTransform* buttonRect = NewRect("button", content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 50});
    buttonRect->sceneObject()->AddComponent<Image>();
    auto* button = buttonRect->sceneObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Frame(1.0);

    // A tap on the button (top 50 of the view: y 350..400).
    InputInjector& input = world.inputInjector();
    input.TouchBegin(0, {400, 380});
    Frame(0.05);
    input.TouchEnd(0);
    Frame(0.05);
    EXPECT_EQ(clicks, 1);

    // A drag from the button: past the 10 px threshold the scroll view takes over.
    input.TouchBegin(0, {400, 380});
    Frame(0.05);
    input.TouchMove(0, {400, 395});  // begins the drag here
    Frame(0.05);
    input.TouchMove(0, {400, 455});
    Frame(0.05);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(content->anchoredPosition().y, 60, 1e-3);
    input.TouchEnd(0);
    Frame(0.05);
    EXPECT_FALSE(scroll->dragging());
    EXPECT_EQ(clicks, 1);  // no click after a drag
}

}  // namespace
}  // namespace tessary
