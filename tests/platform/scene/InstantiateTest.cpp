/*
 * Checks how a world clones an object tree: which state the copy takes over, where its references
 * point afterwards and where it ends up in space. A small component holding handles inside and
 * outside its tree is attached at the top and bottom of a three-level tree. The fixture wires
 * these up before each test, then the tests clone a part or the whole and compare the result with
 * the original. Both tests depend on the exact poses, flags and object count set there, so a
 * change in the fixture moves the expected numbers.
 */
#include <gtest/gtest.h>

#include "SceneFixtures.h"

namespace tessary {
namespace {

// Holds references inside and outside its tree; copies them through the clone map.
class Linker : public Behaviour {
    TESSARY_COMPONENT(Linker, Behaviour)

public:
    int power = 1;
    Handle<SceneObject> target;
    Handle<Linker> peer;
    Handle<SceneObject> outside;
    // Stays -1 until Awake runs, so it tells a component that never woke from one that woke with
    // the default power of 1.
    int powerSeenInAwake = -1;

    // Fields reach a clone through this override: without its line here, power would stay 1 in the
    // copy. Handles go through the map, which gives the copy's counterpart for a target inside the
    // cloned tree and returns any other target as it was. The cast relies on the source being a
    // Linker.
    void CopyFrom(const Component& source, const CloneMap& map) override {
        Behaviour::CopyFrom(source, map);
        const auto& other = static_cast<const Linker&>(source);
        power = other.power;
        target = map.Map(other.target);
        peer = map.Map(other.peer);
        outside = map.Map(other.outside);
    }

protected:
    void Awake() override { powerSeenInAwake = power; }
};

class InstantiateFixture : public ::testing::Test, public testing::WorldFixture {
protected:
    void SetUp() override {
        // The tag has to be registered first, since SetTag refuses an undefined tag and keeps the
        // old one.
        TagRegistry::Add("Enemy");
        external = world.CreateObject("external");
        root = world.CreateObject("root");
        root->SetTag("Enemy");
        root->SetLayer(8);
        root->transform()->SetPosition({1, 0, 0});
        arm = world.CreateObject("arm", root->transform());
        arm->transform()->SetLocalPosition({0, 2, 0});
        hand = world.CreateObject("hand", arm->transform());
        rootLinker = root->AddComponent<Linker>();
        handLinker = hand->AddComponent<Linker>();
        rootLinker->power = 7;
        rootLinker->target = hand;
        rootLinker->peer = handLinker;
        rootLinker->outside = external;
        handLinker->target = root;
        handLinker->SetEnabled(false);
        // Comes last so that the components above are added while their objects are still active.
        // It leaves hand active by itself but inactive in the hierarchy, which keeps the Linker on
        // a cloned hand from waking.
        arm->SetActive(false);
    }
    SceneObject* external = nullptr;
    SceneObject* root = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* hand = nullptr;
    Linker* rootLinker = nullptr;
    Linker* handLinker = nullptr;
};

TEST_F(InstantiateFixture, DeepCopyRepointsReferencesInsideTheTree) {
    SceneObject* copy = world.Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "root(Clone)");
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->layer(), 8);
    Transform* copyHand = copy->transform()->Find("arm/hand");
    ASSERT_NE(copyHand, nullptr);
    EXPECT_EQ(copyHand->sceneObject()->name(), "hand");
    EXPECT_FALSE(copy->transform()->Find("arm")->sceneObject()->activeSelf());

    auto* copyLinker = copy->GetComponent<Linker>();
    auto* copyHandLinker = copyHand->sceneObject()->GetComponent<Linker>();
    ASSERT_NE(copyLinker, nullptr);
    ASSERT_NE(copyHandLinker, nullptr);
    EXPECT_NE(copyLinker, rootLinker);
    EXPECT_EQ(copyLinker->power, 7);
    EXPECT_EQ(copyLinker->powerSeenInAwake, 7);  // fields were copied before Awake
    EXPECT_EQ(copyLinker->target.TryGet(), copyHand->sceneObject());
    EXPECT_EQ(copyLinker->peer.TryGet(), copyHandLinker);
    EXPECT_EQ(copyLinker->outside.TryGet(), external);  // outside the tree: unchanged
    EXPECT_EQ(copyHandLinker->target.TryGet(), copy);
    EXPECT_FALSE(copyHandLinker->enabled());
    EXPECT_FALSE(copyHandLinker->awoken());  // its object is inactive
    // The original is untouched.
    EXPECT_EQ(rootLinker->target.TryGet(), hand);
    // Four objects from the fixture (external, root, arm, hand) plus three copies; external is
    // referenced but not cloned.
    EXPECT_EQ(world.objectCount(), 7u);
}

TEST_F(InstantiateFixture, PlacementUnderParents) {
    SceneObject* holder = world.CreateObject("holder");
    holder->transform()->SetPosition({0, 10, 0});
    holder->transform()->SetLocalScale({2, 2, 2});

    // The child "arm" sits at world (1, 2, 0).
    SceneObject* atRoot = world.Instantiate(*arm);
    EXPECT_EQ(atRoot->transform()->parent(), nullptr);
    EXPECT_TRUE(atRoot->transform()->position() == Vector3(1, 2, 0));

    // With false the local pose is kept and the parent's transform applies on top: y is 10 + 2 * 2
    // = 14.
    SceneObject* keptLocal = world.Instantiate(*arm, holder->transform(), false);
    EXPECT_TRUE(keptLocal->transform()->localPosition() == Vector3(0, 2, 0));
    EXPECT_TRUE(keptLocal->transform()->position() == Vector3(0, 14, 0));

    // With true the world pose is kept, so the local scale becomes 1 / 2 = 0.5 to cancel the
    // holder's scale of 2.
    SceneObject* keptWorld = world.Instantiate(*arm, holder->transform(), true);
    EXPECT_TRUE(keptWorld->transform()->position() == Vector3(1, 2, 0));
    EXPECT_TRUE(keptWorld->transform()->localScale() == Vector3(0.5f, 0.5f, 0.5f));

    // The given pose is in world space even though a parent is passed. A yaw of 90 degrees turns
    // forward from +Z to +X.
    SceneObject* posed =
        world.Instantiate(*root, Vector3(5, 5, 5), Quaternion::Euler(0, 90, 0), holder->transform());
    EXPECT_TRUE(posed->transform()->position() == Vector3(5, 5, 5));
    EXPECT_TRUE(posed->transform()->forward() == Vector3(1, 0, 0));
    EXPECT_EQ(holder->transform()->childCount(), 3);

    // Copying a component returns the copy's matching component; the free function uses the parent's world.
    Linker* copiedLinker = world.Instantiate(*handLinker);
    ASSERT_NE(copiedLinker, nullptr);
    EXPECT_EQ(copiedLinker->sceneObject()->name(), "hand(Clone)");
    // The copy belongs to the parent's world, while its outside handle still resolves to an object
    // living in the first world.
    World other(std::make_shared<ManualClock>());
    SceneObject* elsewhere = Instantiate(*root, other.CreateObject("host")->transform());
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->world(), &other);
    EXPECT_EQ(elsewhere->GetComponent<Linker>()->outside.TryGet(), external);
}

}  // namespace
}  // namespace tessary
