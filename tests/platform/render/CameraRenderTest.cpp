/*
 * Checks what cameras do during a frame: the order they render in, how image effects are chained,
 * and what happens when an effect throws or a callback destroys the camera. Hooks, effects and
 * callbacks append lines to one shared journal, so a test proves order by comparing the whole
 * list. The fixture empties that journal, the blit log and the temporary texture pool up front,
 * because all three are static state that outlives a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Brackets a render with two lines, so anything the camera runs in between shows up between them
// in the journal.
class RenderHooks : public Behaviour {
    TESSARY_COMPONENT(RenderHooks, Behaviour)

protected:
    void OnPreRender() override { Journal().push_back(name() + ".pre"); }
    void OnPostRender() override { Journal().push_back(name() + ".post"); }
};

// An image effect: records what it was handed and blits through.
class Effect : public Behaviour, public IRenderImageHandler {
    TESSARY_COMPONENT(Effect, Behaviour)

public:
    std::string label;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
    bool sourceWasTemporary = false;
    bool throws = false;

    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
        Journal().push_back(name() + ".effect" + label);
        source = src;
        destination = dst;
        // Recorded during the call, because a texture stops being temporary once it goes back to
        // the pool and the test only looks after the frame.
        sourceWasTemporary = src && src->isTemporary();
        // Thrown after the journal line but before the blit: a failing effect still proves it was
        // reached, yet passes no image on.
        if (throws) throw std::runtime_error("effect failed");
        Graphics::Blit(src, dst);
    }
};

class CameraRender : public ::testing::Test {
protected:
    CameraRender() : appScope_(app_), world_(std::make_shared<ManualClock>()) {
        app_.screen().SetSize(320, 200);
        Journal().clear();
        Graphics::ClearBlitLog();
        RenderTexture::ClearTemporaryPool();
    }

    Camera* MakeCamera(const char* name, float depth) {
        SceneObject* o = world_.CreateObject(name);
        o->AddComponent<RenderHooks>();
        Camera* c = o->AddComponent<Camera>();
        c->SetDepth(depth);
        return c;
    }

    // Members are destroyed in reverse order, so the world and its objects go before the scope and
    // the application they run under.
    Application app_;
    ScopedCurrentApplication appScope_;
    World world_;
};

TEST_F(CameraRender, CamerasRenderByDepthInTheRenderPhase) {
    Camera* back = MakeCamera("Back", 5);
    Camera* front = MakeCamera("Front", -1);
    Camera* off = MakeCamera("Off", 0);
    off->SetEnabled(false);
    Camera::onPostRender.push_back([](Camera& c) { Journal().push_back(c.name() + ".callback"); });

    // Lower depth renders first: Front at -1 precedes Back at 5 although Back was created earlier.
    // Off, at 0, would come between them if it were enabled.
    world_.RunFrame(0.1);
    // The callback list is static, so an entry left here would add lines to the journals of later
    // tests.
    Camera::onPostRender.clear();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Front.pre", "Front.post", "Front.callback", "Back.pre",
                                                   "Back.post", "Back.callback"}));
    EXPECT_EQ(front->renderCount(), 1);
    EXPECT_EQ(back->renderCount(), 1);
    EXPECT_EQ(off->renderCount(), 0);

    // A world without enabled cameras renders nothing and keeps no render step.
    Journal().clear();
    world_.DestroyImmediate(back->sceneObject());
    world_.DestroyImmediate(front->sceneObject());
    world_.RunFrame(0.1);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(CameraRender, ImageEffectsChainThroughTemporaryTexturesToTheTarget) {
    Camera* cam = MakeCamera("Cam", 0);
    auto target = std::make_shared<RenderTexture>(64, 32, 24);
    cam->SetTargetTexture(target);
    auto* first = cam->sceneObject()->AddComponent<Effect>();
    first->label = "1";
    auto* second = cam->sceneObject()->AddComponent<Effect>();
    second->label = "2";

    world_.RunFrame(0.1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Cam.pre", "Cam.effect1", "Cam.effect2", "Cam.post"}));
    ASSERT_NE(first->source, nullptr);
    EXPECT_TRUE(first->sourceWasTemporary);
    EXPECT_EQ(first->source->width(), 64);  // the camera's pixel size
    // One texture links the effects: what the first writes is what the second reads, and only the
    // last one is handed the target.
    EXPECT_EQ(first->destination, second->source);
    EXPECT_TRUE(second->sourceWasTemporary);
    EXPECT_EQ(second->destination, target.get());
    ASSERT_EQ(Graphics::blitLog().size(), 2u);
    EXPECT_EQ(Graphics::blitLog()[1].destination, target.get());
    // Both temporaries went back to the pool.
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 0);

    // Without a target the last effect writes to the screen (null); a disabled effect is skipped
    // and a failing one is logged without stopping the frame.
    cam->SetTargetTexture(nullptr);
    first->SetEnabled(false);
    second->throws = true;
    Journal().clear();
    ScopedLogCapture log;
    world_.RunFrame(0.1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Cam.pre", "Cam.effect2", "Cam.post"}));
    EXPECT_EQ(second->destination, nullptr);
    // The source now takes the screen width of 320 from the fixture instead of the target's 64.
    EXPECT_EQ(second->source->width(), 320);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "effect failed"));
    // The source texture must return to the pool even though the effect threw.
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 0);
}

TEST_F(CameraRender, RenderRunsOnDemandAndSurvivesSelfDestruction) {
    Camera* cam = MakeCamera("Cam", 0);
    cam->SetEnabled(false);
    // An explicit call renders a disabled camera too; being disabled only keeps it out of the
    // frame's own pass.
    cam->Render();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Cam.pre", "Cam.post"}));
    EXPECT_EQ(cam->renderCount(), 1);

    // A pre-render hook that destroys the camera ends its render there.
    cam->SetEnabled(true);
    Journal().clear();
    // The lambda captures this fixture, so it has to leave the static list before the test ends.
    // After the frame cam points to a destroyed component and must not be used.
    Camera::onPreRender.push_back([this](Camera& c) { world_.DestroyImmediate(&c); });
    world_.RunFrame(0.1);
    Camera::onPreRender.clear();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Cam.pre"}));
}

}  // namespace
}  // namespace tessary
