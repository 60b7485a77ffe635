// [assets] The render-texture manager over the temporary texture pool, its camera switches and model
// list, and ModelRotate turning a model under injected pointer drags.
#include <gtest/gtest.h>

#include "assets/AssetsReflection.h"
#include "assets/ModelRotate.h"
#include "assets/RenderTextureManager.h"
#include "platform/events/EventSystem.h"
#include "platform/events/PointerEventData.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/render/Camera.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFixtures.h"

namespace tessary {
namespace {

// One object carries both the camera and the manager, and the UI fixture supplies the world,
// canvases and frames. The tests ask the manager for its texture, register models with it and turn
// them through ModelRotate, which picks a model from the manager's list by screen column. The
// temporary texture pool is shared by the whole process, so it is cleared before and after each
// test to keep the in-use counts exact.
struct RenderTextureManagerTest : testing::UiFixture, ::testing::Test {
    RenderTextureManager* manager = nullptr;
    Camera* camera = nullptr;

    RenderTextureManagerTest() {
        RegisterAssetsTypes();
        RenderTexture::ClearTemporaryPool();
        SceneObject* cam = world.CreateObject("RtCamera");
        camera = cam->AddComponent<Camera>();
        manager = cam->AddComponent<RenderTextureManager>();
        // The manager works on the camera it is given here and does not rely on both sharing an
        // object.
        manager->RtCamera = Handle<Camera>(camera);
    }
    ~RenderTextureManagerTest() override { RenderTexture::ClearTemporaryPool(); }

    SceneObject* Model(const char* name, float x) {
        SceneObject* go = world.CreateObject(name);
        // Registering puts the model under the camera at local (x, 0, 5) and enters it in Target,
        // so x decides its place from left to right.
        manager->Set3DObject(go, x, 0, 5);
        return go;
    }
};

TEST_F(RenderTextureManagerTest, TheTextureIsReusedUntilReleasedToThePool) {
    // Adding the component was enough to make it the current instance.
    EXPECT_EQ(RenderTextureManager::GetInstance(), manager);
    auto first = manager->Get3DRenderTexture();
    ASSERT_NE(first, nullptr);
    // A second request returns the held texture, so the in-use count stays at 1.
    EXPECT_EQ(manager->Get3DRenderTexture(), first);
    EXPECT_EQ(camera->targetTexture(), first.get());
    EXPECT_EQ(first->width(), 1024);
    EXPECT_EQ(first->format(), RenderTextureFormat::ARGB32);
    EXPECT_EQ(first->filterMode(), FilterMode::Bilinear);
    EXPECT_EQ(first->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 1);
    // A model is registered so that the empty list after the release means something.
    Model("m", 0);

    // Releasing does three things at once: it returns the texture, detaches it from the camera and
    // forgets the models.
    manager->ReleaseRT();
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 0);
    EXPECT_EQ(camera->targetTexture(), nullptr);
    EXPECT_TRUE(manager->Target.empty());
    EXPECT_EQ(manager->rtTexture, nullptr);
    auto second = manager->Get3DRenderTexture();
    EXPECT_TRUE(second->isTemporary());
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 1);

    // Another description: the held texture goes back to the pool and the camera follows.
    auto small = manager->GetRT(256, 128, 0, RenderTextureFormat::ARGB32, RenderTextureReadWrite::Linear,
                                FilterMode::Point, TextureWrapMode::Repeat);
    // Still 1 and not 2, because the texture held before was given back when the description
    // changed.
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 1);
    EXPECT_EQ(camera->targetTexture(), small.get());
    EXPECT_EQ(small->filterMode(), FilterMode::Point);
    EXPECT_EQ(small->readWrite(), RenderTextureReadWrite::Linear);
}

TEST_F(RenderTextureManagerTest, CameraSwitchesAndModels) {
    manager->SetCameraSize(9);  // perspective: unchanged
    // 5 is the size the camera started with; the setting takes effect only once the camera is
    // orthographic.
    EXPECT_EQ(camera->orthographicSize(), 5.0f);
    manager->SetCameraMode(true);
    manager->SetCameraSize(9);
    EXPECT_EQ(camera->orthographicSize(), 9.0f);
    manager->SetCameraEnable(false);
    EXPECT_FALSE(camera->enabled());

    // Registered out of order on purpose: x values 2, -2, 0 must end up in Target as -2, 0, 2.
    SceneObject* right = Model("right", 2);
    SceneObject* left = Model("left", -2);
    SceneObject* middle = Model("middle", 0);
    EXPECT_EQ(right->transform()->parent(), camera->transform());
    EXPECT_EQ(right->transform()->localPosition(), Vector3(2, 0, 5));
    ASSERT_EQ(manager->Target.size(), 3u);
    EXPECT_EQ(manager->Target[0].Get(), left);  // left to right as the camera sees them
    EXPECT_EQ(manager->Target[1].Get(), middle);
    EXPECT_EQ(manager->Target[2].Get(), right);

    manager->SetAllActive(false);
    EXPECT_FALSE(middle->activeSelf());
    manager->SetAllActive(true);

    SceneObject* stranger = world.CreateObject("stranger");
    // An object that was never registered is ignored, not destroyed.
    manager->DestroyObject(stranger);
    manager->DestroyObject(middle);
    // The pointer may still be used here because the destruction waits for the end of the frame.
    const Handle<SceneObject> gone = middle->GetHandle();
    Frame();
    EXPECT_FALSE(stranger->GetHandle().IsNull());
    EXPECT_TRUE(gone.IsNull());
    EXPECT_EQ(manager->Target.size(), 2u);
}

// The image fills the 800 x 600 screen; drags arrive through the event system from injected touches.
TEST_F(RenderTextureManagerTest, ADragTurnsTheModelInItsColumn) {
    // A touch reaches the component only through the whole chain: event system, input module,
    // raycaster on the canvas and an Image for the ray to hit.
    SceneObject* es = world.CreateObject("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
    Canvas* canvas = MakeCanvas();
    canvas->sceneObject()->AddComponent<GraphicRaycaster>();
    RectTransform* image =
        NewRect("RawImage", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    image->sceneObject()->AddComponent<Image>();
    image->sceneObject()->AddComponent<ModelRotate>();
    // With two models on an 800 px wide screen each column is 400 px, so x = 130 falls to the left
    // model.
    SceneObject* first = Model("first", -1);
    SceneObject* second = Model("second", 1);
    Frame();

    InputInjector& input = world.inputInjector();
    input.TouchBegin(0, {100, 300});
    Frame();
    input.TouchMove(0, {130, 300});
    Frame();  // the drag begins on the left half: the first model
    // Read after the drag has begun, so only the next move is measured. The comparison takes the
    // shortest difference because Euler angles can wrap: -100 may read as 260.
    const float before = first->transform()->localEulerAngles().y;
    input.TouchMove(0, {150, 300});
    Frame(0.1);
    // -(20 px * 50) * 0.1 s = -100 degrees about the up axis.
    EXPECT_NEAR(Mathf::DeltaAngle(before, first->transform()->localEulerAngles().y), -100.0f, 1e-3);
    EXPECT_EQ(second->transform()->localEulerAngles(), Vector3(0, 0, 0));
    input.TouchEnd(0);
    Frame();
    // Ending the drag drops the target, so later moves cannot turn the model.
    EXPECT_TRUE(image->GetComponent<ModelRotate>()->_targetTransform.IsNull());
}

TEST_F(RenderTextureManagerTest, TheColumnIsClampedAndNoActiveModelMeansNoTurn) {
    auto* rotate = world.CreateObject("image")->AddComponent<ModelRotate>();
    PointerEventData data;
    // Three columns cover 800 px, so x = 800 works out as index 3, one past the end, and is
    // clamped to 2, which is c.
    data.position = {800, 10};  // the right edge
    rotate->OnBeginDrag(data);
    EXPECT_TRUE(rotate->_targetTransform.IsNull());  // no model at all

    SceneObject* a = Model("a", -1);
    SceneObject* b = Model("b", 1);
    SceneObject* c = Model("c", 2);
    rotate->OnBeginDrag(data);
    EXPECT_EQ(rotate->_targetTransform.TryGet(), c->transform());
    c->SetActive(false);  // columns count active models only
    // With c inactive, two columns of 400 px remain: 399 falls in column 0 (a) and 400 in column 1
    // (b).
    data.position = {399, 10};
    rotate->OnBeginDrag(data);
    EXPECT_EQ(rotate->_targetTransform.TryGet(), a->transform());
    data.position = {400, 10};
    rotate->OnBeginDrag(data);
    EXPECT_EQ(rotate->_targetTransform.TryGet(), b->transform());

    // Clears the target held from the previous drag, so the null below reflects the new attempt
    // alone.
    rotate->OnEndDrag(data);
    a->SetActive(false);
    b->SetActive(false);
    rotate->OnBeginDrag(data);
    EXPECT_TRUE(rotate->_targetTransform.IsNull());
    data.delta = {30, 0};
    rotate->OnDrag(data);  // nothing to turn
    EXPECT_EQ(a->transform()->localEulerAngles(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace tessary
