// [physics] trigger enter/exit over fixed steps: overlap per step, the report order, the layer
// matrix, disabled colliders, and shape-exact overlap for every kind pair.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log/LogSinks.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Mesh.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Writes "<object>.<tag> enter <other object>" for each report.
class TriggerRecorder : public Behaviour {
    TESSARY_COMPONENT(TriggerRecorder, Behaviour)
public:
    std::string tag = "r";

protected:
    void OnTriggerEnter(Component& other) override {
        Journal().push_back(sceneObject()->name() + "." + tag + " enter " + other.sceneObject()->name());
    }
    void OnTriggerExit(Component& other) override {
        Journal().push_back(sceneObject()->name() + "." + tag + " exit " + other.sceneObject()->name());
    }
};

class TriggerTest : public ::testing::Test {
protected:
    TriggerTest() : world_(std::make_shared<ManualClock>()), scope_(world_) {
        RegisterPhysicsTypes();
        Physics::ResetLayerCollisions();
        Journal().clear();
    }
    ~TriggerTest() override { Physics::ResetLayerCollisions(); }

    template <class T>
    T* Make(const std::string& name, const Vector3& position) {
        SceneObject* go = world_.CreateObject(name);
        go->transform()->SetPosition(position);
        go->AddComponent<TriggerRecorder>();
        return go->AddComponent<T>();
    }
    // One frame of exactly one fixed step.
    void Step() { world_.RunFrame(world_.time().fixedDeltaTime()); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Journal());
        return out;
    }

    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

using Lines = std::vector<std::string>;

TEST_F(TriggerTest, EnterAndExitFollowOverlapStepByStepInAFixedOrder) {
    auto* zone = Make<BoxCollider>("Zone", {0, 0, 0});
    zone->SetIsTrigger(true);
    zone->SetSize({2, 2, 2});
    zone->sceneObject()->AddComponent<TriggerRecorder>()->tag = "second";
    auto* a = Make<SphereCollider>("A", {5, 0, 0});
    auto* b = Make<SphereCollider>("B", {-5, 0, 0});
    Step();
    EXPECT_EQ(Take(), Lines{});

    // Both walk in during the same step: pairs in creation order, the trigger's object first (all
    // its behaviours in order), then the other object.
    a->transform()->SetPosition({1.4f, 0, 0});   // sphere r 0.5 reaches x = 0.9 < 1: inside
    b->transform()->SetPosition({-1.4f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone.r enter A", "Zone.second enter A", "A.r enter Zone", "Zone.r enter B",
                             "Zone.second enter B", "B.r enter Zone"}));
    Step();  // staying inside reports nothing
    EXPECT_EQ(Take(), Lines{});

    // Exits come before enters within a step.
    a->transform()->SetPosition({1.6f, 0, 0});  // 1.1 > 1: out
    auto* c = Make<SphereCollider>("C", {0, 0.5f, 0});
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone.r exit A", "Zone.second exit A", "A.r exit Zone", "Zone.r enter C",
                             "Zone.second enter C", "C.r enter Zone"}));

    // A disabled collider ends its contact; enabled again it enters again.
    b->SetEnabled(false);
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone.r exit B", "Zone.second exit B", "B.r exit Zone"}));
    b->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone.r enter B", "Zone.second enter B", "B.r enter Zone"}));

    // Two colliders that are not triggers never report; destroying one reports nothing to it.
    c->SetIsTrigger(false);
    world_.DestroyImmediate(c->sceneObject());
    Step();
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(TriggerTest, TheLayerMatrixAndTheShapesDecideWhatTouches) {
    auto* zone = Make<SphereCollider>("Zone", {0, 0, 0});
    zone->SetIsTrigger(true);
    zone->SetRadius(1);
    // In the corner region of the box's bounds but outside the sphere: no contact.
    auto* box = Make<BoxCollider>("Box", {1.2f, 1.2f, 0});
    box->SetSize({0.6f, 0.6f, 0.6f});  // nearest corner (0.9, 0.9): 1.27 from the centre
    Step();
    EXPECT_EQ(Take(), Lines{});
    box->SetSize({1.2f, 1.2f, 1.2f});  // nearest corner (0.6, 0.6): 0.85 from the centre
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone.r enter Box", "Box.r enter Zone"}));

    LayerRegistry::SetLayerName(9, "npc");
    box->sceneObject()->SetLayer(9);
    Physics::IgnoreLayerCollision(0, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 0));
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone.r exit Box", "Box.r exit Zone"}));
    Physics::IgnoreLayerCollision(0, 9, false);
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone.r enter Box", "Box.r enter Zone"}));
    Physics::IgnoreLayerCollision(0, 40);
    EXPECT_TRUE(log_->Contains("layer 40 is outside 0..31"));
    LayerRegistry::Reset();
}

TEST_F(TriggerTest, MeshAndCapsuleTriggersOverlapByTheirExactShapes) {
    // A ramp triangle: the capsule above its empty half stays out, over its filled half it is in.
    auto ramp = std::make_shared<Mesh>();
    ramp->SetVertices({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}});
    ramp->SetTriangles({0, 1, 2});
    auto* mesh = Make<MeshCollider>("Ramp", {0, 0, 0});
    mesh->SetSharedMesh(ramp);
    mesh->SetIsTrigger(true);
    auto* capsule = Make<CapsuleCollider>("Pill", {3, 0.9f, 3});  // bottom at y -0.1, over x + z = 6 > 4
    capsule->SetRadius(0.4f);
    capsule->SetHeight(2);
    Step();
    EXPECT_EQ(Take(), Lines{});
    capsule->transform()->SetPosition({1, 0.9f, 1});
    Step();
    EXPECT_EQ(Take(), (Lines{"Ramp.r enter Pill", "Pill.r enter Ramp"}));
    capsule->transform()->SetPosition({1, 1.5f, 1});  // lifted clear of the plane
    Step();
    EXPECT_EQ(Take(), (Lines{"Ramp.r exit Pill", "Pill.r exit Ramp"}));
}

}  // namespace
}  // namespace tessary
