// [physics] ray casts against each collider kind (hand-computed answers), the query variants,
// layer masks, triggers and the broad phase against a brute-force loop.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "platform/log/LogSinks.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Mesh.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Absolute tolerance for distances and for each vector component, wide enough for the float
// rounding in rotated and scaled shapes.
constexpr float kTol = 1e-4f;
// Every layer but 31 (-1 would mean the default layers).
constexpr int kUsedLayers = 0x7FFFFFFF;

// Compares axis by axis with non-fatal checks, so one bad vector reports all its wrong components;
// what names the case in the message.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTol) << what;
    EXPECT_NEAR(a.y, b.y, kTol) << what;
    EXPECT_NEAR(a.z, b.z, kTol) << what;
}

// The Physics settings are static and outlive a test. The mesh test leaves back faces on and the
// layer test leaves triggers off, so the constructor restores both, along with the layer matrix,
// before each test.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : world_(std::make_shared<ManualClock>()), scope_(world_) {
        RegisterPhysicsTypes();
        Physics::ResetLayerCollisions();
        Physics::queriesHitTriggers = true;
        Physics::queriesHitBackfaces = false;
    }

    // Places the object before adding the collider, so the component starts at its final pose;
    // callers then set the shape through the returned pointer. The object stays with world_, and
    // the pointer must not be used after the object is destroyed.
    template <class T>
    T* Make(const std::string& name, const Vector3& position, const Vector3& euler = {},
            const Vector3& scale = Vector3::one()) {
        SceneObject* go = world_.CreateObject(name);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        go->transform()->SetLocalScale(scale);
        return go->AddComponent<T>();
    }

    // A square of side 2 in the local xz plane at y = 0, facing up, as two triangles.
    static std::shared_ptr<Mesh> Quad() {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
        // Both triangles share the diagonal from vertex 0 to vertex 2, where x = z. Triangle 0
        // covers x <= z and triangle 1 covers x >= z. The winding gives normals along +y: for
        // triangle 0 the edges (0, 0, 2) and (2, 0, 2) have the cross product (0, 4, 0).
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        return mesh;
    }

    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

// One ray and its expected answer. Directions are unit length, so point must equal origin +
// direction * distance in each row.
struct KindCase {
    const char* what;
    Vector3 origin, direction;
    float distance;
    Vector3 point, normal;
};

TEST_F(PhysicsTest, EachPrimitiveKindAnswersAsComputedByHand) {
    auto* sphere = Make<SphereCollider>("Sphere", {0, 0, 5});
    sphere->SetRadius(1);
    // Scaled by 2 along x: the radius takes the largest scale, 1.5 * 2 = 3.
    auto* scaled = Make<SphereCollider>("Scaled", {20, 0, 10}, {}, {2, 1, 1});
    scaled->SetRadius(1.5f);
    // A 2 x 2 x 2 box turned 30 degrees about y: its -z face is at 1 / cos 30 along world z.
    Make<BoxCollider>("Box", {0, 30, 10}, {0, 30, 0})->SetSize({2, 2, 2});
    auto* capsule = Make<CapsuleCollider>("Capsule", {3, -30, 0});
    capsule->SetRadius(0.5f);
    // Height is measured from tip to tip, caps included: the capsule spans y = -31 to -29.
    capsule->SetHeight(2);
    auto* lying = Make<CapsuleCollider>("Lying", {0, -60, 0});
    // Direction 0 lays the capsule along x; with height 4 its tips are at x = -2 and x = 2.
    lying->SetDirection(0);
    lying->SetRadius(1);
    lying->SetHeight(4);

    const float c30 = std::cos(30.0f * 3.14159265f / 180.0f);
    // For the off-centre row the ray passes 0.6 from the sphere's centre, so half the chord is
    // sqrt(1 - 0.36) = 0.8 and the entry is at 5 - 0.8 = 4.2. The normal is that point minus the
    // centre, (0, 0.6, -0.8). The scaled sphere is entered at 10 - 3 = 7.
    const KindCase cases[] = {
        {"sphere front", {0, 0, 0}, {0, 0, 1}, 4, {0, 0, 4}, {0, 0, -1}},
        {"sphere off-centre", {0, 0.6f, 0}, {0, 0, 1}, 5 - 0.8f, {0, 0.6f, 4.2f}, {0, 0.6f, -0.8f}},
        {"scaled sphere", {20, 0, 0}, {0, 0, 1}, 7, {20, 0, 7}, {0, 0, -1}},
        {"rotated box face", {0, 30, 0}, {0, 0, 1}, 10 - 1 / c30, {0, 30, 10 - 1 / c30}, {-0.5f, 0, -c30}},
        {"capsule body", {0, -30, 0}, {1, 0, 0}, 2.5f, {2.5f, -30, 0}, {-1, 0, 0}},
        {"capsule top cap", {3, -25, 0}, {0, -1, 0}, 4, {3, -29, 0}, {0, 1, 0}},
        {"lying capsule cap", {5, -60, 0}, {-1, 0, 0}, 3, {2, -60, 0}, {1, 0, 0}},
    };
    for (const KindCase& k : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray(k.origin, k.direction), hit, 100)) << k.what;
        EXPECT_NEAR(hit.distance, k.distance, kTol) << k.what;
        ExpectNear(hit.point, k.point, k.what);
        ExpectNear(hit.normal, k.normal, k.what);
        // Primitives have no triangles, so the index stays at -1; the mesh test below sees real
        // indices.
        EXPECT_EQ(hit.triangleIndex, -1) << k.what;
    }
    // Parallel to the turned box's +x axis, 0.64 outside its +z face: the ray crosses the box's
    // world bounds (through (1.2, 30, 11.2)) but never the box.
    RaycastHit miss;
    // The box's local +x axis after the turn: (cos 30, 0, -sin 30), already unit length. The
    // bounds reach cos 30 + sin 30 = 1.366 from the centre, so an offset of 1.2 is inside them.
    // Along the +z face normal that offset measures 1.2 * (0.5 + 0.866) = 1.64, beyond the face at
    // 1.
    const Vector3 alongX(c30, 0, -0.5f);
    EXPECT_FALSE(Physics::Raycast(Ray(Vector3(1.2f, 30, 11.2f) - alongX * 5, alongX), miss, 100));
    EXPECT_TRUE(miss.empty());
    EXPECT_EQ(miss.colliderPtr(), nullptr);
    // A distance of 0 does not by itself mean a touching hit; the return value, empty() or the
    // collider pointer tells a miss.
    EXPECT_EQ(miss.distance, 0.0f);
    // Starting inside a solid: nothing is entered.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 5}, {0, 0, 1}), miss, 100));
    // maxDistance cuts off.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), miss, 3.99f));
}

TEST_F(PhysicsTest, MeshCollidersUseTheExactTrianglesUnderTheirTransform) {
    // The quad scaled 2 x 1 x 2, turned 90 degrees about y and lifted to y = 1.
    auto* mesh = Make<MeshCollider>("Ground", {0, 1, 0}, {0, 90, 0}, {2, 1, 2});
    mesh->SetSharedMesh(Quad());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({1.5f, 5, 1.5f}, {0, -1, 0}), hit, 10));
    EXPECT_NEAR(hit.distance, 4, kTol);
    ExpectNear(hit.normal, {0, 1, 0}, "normal");
    ExpectNear(hit.point, {1.5f, 1, 1.5f}, "point");
    // World (1.5, 1.5) is local (-0.75, 0.75) after the quarter turn: triangle 0 (x <= z side).
    EXPECT_EQ(hit.triangleIndex, 0);
    ASSERT_TRUE(Physics::Raycast(Ray({-1.5f, 5, 0.5f}, {0, -1, 0}), hit, 10));  // local (-0.25, -0.75)
    EXPECT_EQ(hit.triangleIndex, 1);
    EXPECT_FALSE(Physics::Raycast(Ray({2.5f, 5, 0}, {0, -1, 0}), hit, 10)) << "outside the scaled quad";
    // From below the ray meets the back face: a miss unless back faces are asked for.
    EXPECT_FALSE(Physics::Raycast(Ray({0, -5, 0}, {0, 1, 0}), hit, 10));
    // This stays on for the rest of the test; the L below is wound upwards and is hit from above,
    // so its result does not depend on it.
    Physics::queriesHitBackfaces = true;
    ASSERT_TRUE(Physics::Raycast(Ray({0, -5, 0}, {0, 1, 0}), hit, 10));
    // The ray climbs from y = -5 to the quad at y = 1.
    EXPECT_NEAR(hit.distance, 6, kTol);
    ExpectNear(hit.normal, {0, -1, 0}, "back-face normal faces the ray");

    // An L-shaped mesh: a ray through the empty corner of its bounds passes.
    auto l = std::make_shared<Mesh>();
    // The arms cover x 0..1 with z 0..2, and x 1..2 with z 0..1, leaving the corner x 1..2, z 1..2
    // empty. With the object at x = 10, the ray at (11.5, 1.5) is local (1.5, 1.5), in the gap,
    // while (11.5, 0.5) meets the short arm.
    l->SetVertices({{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}});
    l->SetTriangles({0, 1, 2, 0, 2, 3, 3, 6, 5, 3, 5, 4});
    Make<MeshCollider>("L", {10, 0, 0})->SetSharedMesh(l);
    EXPECT_TRUE(Physics::Raycast(Ray({11.5f, 3, 0.5f}, {0, -1, 0}), hit, 10));
    EXPECT_FALSE(Physics::Raycast(Ray({11.5f, 3, 1.5f}, {0, -1, 0}), hit, 10));
}

TEST_F(PhysicsTest, AllAndNonAllocSortByDistanceAndMasksSelectLayers) {
    LayerRegistry::SetLayerName(8, "ground");
    // Created from far to near, centres at z = 10, 8, 6, 4, 2, so results in creation order would
    // fail the distance checks. The expected distances rest on a default radius of 0.5.
    for (int i = 0; i < 5; ++i) Make<SphereCollider>("S" + std::to_string(i), {0, 0, 10.0f - 2 * i});
    world_.Find("S1")->SetLayer(8);
    world_.Find("S2")->SetLayer(2);  // Ignore Raycast
    world_.Find("S3")->GetComponent<Collider>()->SetIsTrigger(true);

    const Ray ray({0, 0, 0}, {0, 0, 1});
    // The mask has bit 2 set, so S2 on Ignore Raycast is included, unlike with -1 below.
    const auto all = Physics::RaycastAll(ray, 100, kUsedLayers);
    ASSERT_EQ(all.size(), 5u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Index 0 is S4, entered at 2 - 0.5 = 1.5; each further sphere is 2 more, up to S0 at 9.5.
        EXPECT_EQ(all[i].colliderPtr()->name(), "S" + std::to_string(4 - i));
        EXPECT_NEAR(all[i].distance, 1.5f + 2 * static_cast<float>(i), kTol);
    }
    EXPECT_EQ(all[0].transform(), world_.Find("S4")->transform());
    EXPECT_EQ(Physics::RaycastAll(ray, 100, -1).size(), 4u) << "-1: every layer but Ignore Raycast";
    const auto ground = Physics::RaycastAll(ray, 100, 1 << 8);
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0].colliderPtr()->name(), "S1");

    RaycastHit buffer[2];
    // Five spheres are on the ray but the array holds two: the nearest two are kept, in order, and
    // the count returned is what was written.
    ASSERT_EQ(Physics::RaycastNonAlloc(ray, buffer, 100, kUsedLayers), 2);
    EXPECT_EQ(buffer[0].colliderPtr()->name(), "S4");
    EXPECT_EQ(buffer[1].colliderPtr()->name(), "S3");

    Physics::queriesHitTriggers = false;
    RaycastHit nearest;
    ASSERT_TRUE(Physics::Raycast(ray, nearest, 100, kUsedLayers));
    // S4 is nearest with or without triggers, so the count from RaycastAll is what shows that S3
    // was left out.
    EXPECT_EQ(nearest.colliderPtr()->name(), "S4");
    EXPECT_EQ(Physics::RaycastAll(ray, 100, kUsedLayers).size(), 4u) << "the trigger is skipped";

    // Disabled and destroyed colliders leave the scene.
    world_.Find("S4")->GetComponent<Collider>()->SetEnabled(false);
    // With S4 off, S3 is next along the ray but is a trigger and still skipped, so S2 answers.
    ASSERT_TRUE(Physics::Raycast(ray, nearest, 100, kUsedLayers));
    EXPECT_EQ(nearest.colliderPtr()->name(), "S2");
    world_.DestroyImmediate(world_.Find("S2"));
    ASSERT_TRUE(Physics::Raycast(ray, nearest, 100, kUsedLayers));
    EXPECT_EQ(nearest.colliderPtr()->name(), "S1");
    // Bad rays are refused quietly.
    EXPECT_FALSE(Physics::Raycast(Ray({NAN, 0, 0}, {0, 0, 1}), nearest, 100));
    // S1 still lies on this ray, so the negative length alone makes the cast fail.
    EXPECT_FALSE(Physics::Raycast(ray, nearest, -1));
    // Layer names are held by the registry, not by world_, so the name given to layer 8 would
    // carry over into later tests.
    LayerRegistry::Reset();
}

TEST_F(PhysicsTest, TheBroadPhaseAgreesWithABruteForceLoopWhileCollidersMove) {
    // A fixed seed, shared by the colliders and the rays: adding or removing a draw changes
    // everything generated after it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-50, 50), size(0.2f, 3), angle(0, 360);
    std::vector<Collider*> colliders;
    for (int i = 0; i < 400; ++i) {
        const Vector3 p(pos(rng), pos(rng) * 0.2f, pos(rng));
        if (i % 3 == 0) {
            auto* s = Make<SphereCollider>("s", p);
            s->SetRadius(size(rng));
            colliders.push_back(s);
        } else if (i % 3 == 1) {
            auto* b = Make<BoxCollider>("b", p, {angle(rng), angle(rng), 0});
            b->SetSize({size(rng), size(rng), size(rng)});
            colliders.push_back(b);
        } else {
            auto* c = Make<CapsuleCollider>("c", p, {0, 0, angle(rng)});
            c->SetRadius(size(rng) * 0.5f);
            c->SetHeight(size(rng) * 2);
            colliders.push_back(c);
        }
    }
    // Casts random rays and compares Physics::Raycast with asking each collider in turn. The
    // generator is captured by reference, so the second call continues the sequence with new rays
    // instead of repeating the first 300.
    auto check = [&](int rounds) {
        for (int r = 0; r < rounds; ++r) {
            const Vector3 origin(pos(rng), pos(rng) * 0.2f, pos(rng));
            const Vector3 dir = Vector3(pos(rng), pos(rng) * 0.1f, pos(rng)).normalized();
            const Ray ray(origin, dir);
            float brute = INFINITY;
            const Collider* bruteHit = nullptr;
            for (const Collider* c : colliders) {
                RaycastHit h;
                // Inactive colliders are skipped here by hand, because the scene query leaves them
                // out as well. The same limit of 200 is used on both sides.
                if (c->isActiveAndEnabled() && c->Raycast(ray, h, 200) && h.distance < brute)
                    brute = h.distance, bruteHit = c;
            }
            RaycastHit hit;
            const bool found = Physics::Raycast(ray, hit, 200, kUsedLayers);
            EXPECT_EQ(found, bruteHit != nullptr) << "round " << r;
            if (found) {
                // Distances are compared rather than colliders, since two colliders entered at
                // almost the same distance may be picked in either order.
                EXPECT_NEAR(hit.distance, brute, 1e-4f);
            }
        }
    };
    check(300);
    ASSERT_GT(PhysicsScene::Find(&world_)->treeHeight(), 0);
    // A balanced binary tree over 400 leaves is about 9 levels deep, while a chain would approach
    // 400; 30 leaves slack but catches a tree that has degenerated.
    EXPECT_LT(PhysicsScene::Find(&world_)->treeHeight(), 30) << "the tree stays balanced";
    // Move half of them far and turn off a few: the tree follows.
    for (std::size_t i = 0; i < colliders.size(); i += 2)
        colliders[i]->transform()->SetPosition(colliders[i]->transform()->position() + Vector3(7, 0, -5));
    // Indices 1, 10, 19 and so on alternate between odd and even, so both moved and unmoved
    // colliders are switched off.
    for (std::size_t i = 1; i < colliders.size(); i += 9) colliders[i]->SetEnabled(false);
    // No frame runs between the changes and these casts, so the queries must pick up new positions
    // and disabled colliders by themselves.
    check(300);
}

}  // namespace
}  // namespace tessary
