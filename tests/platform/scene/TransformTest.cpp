/*
 * Checks how position, rotation and scale combine down a parent chain, and how changes to that
 * chain reach world values, sibling order and notifications. The TransformChain tests start from
 * the three levels built in SetUp, change them through setters, SetParent or the motion helpers,
 * and compare the results through Near. The yaw, the roll and the uneven scale are mixed so that a
 * wrong order of operations shows up in the numbers. The last test puts a Transform subclass on an
 * object and follows it through lookup, copying and refused removal.
 */
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/Transform.h"

namespace tessary {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    // Each axis is compared on its own, and a NaN fails because its comparisons are false. Angles
    // are treated as plain numbers, so -90 does not match 270 and expectations must use the form
    // the getters return.
    const Vector3 d = actual - expected;
    if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.ToString() << " != " << expected.ToString();
}

// A: at (1,2,3), yawed 90 degrees (forward -> +x, right -> -z), uniform scale 2.
// B under A: local (1,0,0), rolled 90 (right -> up). C under B: local (0,1,0), scale (1,1,3).
class TransformChain : public ::testing::Test, public testing::WorldFixture {
protected:
    // Local values are set after parenting, so they stay exactly as written. Parents are created
    // first because CreateObject takes the parent's transform.
    void SetUp() override {
        a = world.CreateObject("A")->transform();
        a->SetLocalPosition({1, 2, 3});
        a->SetLocalEulerAngles({0, 90, 0});
        a->SetLocalScale({2, 2, 2});
        b = world.CreateObject("B", a)->transform();
        b->SetLocalPosition({1, 0, 0});
        b->SetLocalEulerAngles({0, 0, 90});
        c = world.CreateObject("C", b)->transform();
        c->SetLocalPosition({0, 1, 0});
        c->SetLocalScale({1, 1, 3});
    }
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;
};

TEST_F(TransformChain, WorldValuesThroughScaledRotatedParents) {
    // A's scale doubles B's local x and A's yaw turns +x into -z: (1,2,3) + (0,0,-2) = (1,2,1).
    EXPECT_TRUE(Near(b->position(), {1, 2, 1}));
    EXPECT_TRUE(Near(b->right(), {0, 1, 0}));
    EXPECT_TRUE(Near(b->up(), {0, 0, 1}));
    EXPECT_TRUE(Near(b->forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(b->eulerAngles(), {0, 90, 90}));
    EXPECT_TRUE(Near(b->localEulerAngles(), {0, 0, 90}));
    // C's local y follows B's up, which is +z in the world, and is doubled by A: (1,2,1) + (0,0,2)
    // = (1,2,3).
    EXPECT_TRUE(Near(c->position(), {1, 2, 3}));
    EXPECT_TRUE(Near(c->lossyScale(), {2, 2, 6}));

    EXPECT_TRUE(Near(c->TransformPoint({1, 0, 0}), {1, 4, 3}));
    // C's z scale of 3 times A's 2 gives 6 units along C's forward, +x, so x goes from 1 to 7.
    EXPECT_TRUE(Near(c->TransformPoint({0, 0, 1}), {7, 2, 3}));
    EXPECT_TRUE(Near(c->InverseTransformPoint({7, 2, 3}), {0, 0, 1}));
    // A direction is only rotated and keeps its length, while TransformVector below also applies
    // the scale of 6. Neither adds the position.
    EXPECT_TRUE(Near(c->TransformDirection({0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(Near(c->TransformVector({0, 0, 1}), {6, 0, 0}));
    EXPECT_TRUE(Near(c->InverseTransformDirection({1, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(Near(c->InverseTransformVector({6, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(Near(c->worldToLocalMatrix().MultiplyPoint3x4(c->position()), {0, 0, 0}));
}

TEST_F(TransformChain, ParentChangesReachCachedDescendants) {
    EXPECT_TRUE(Near(c->position(), {1, 2, 3}));  // caches the chain
    // The move happens two levels above C, so unless the change is passed down the chain, C would
    // return the position cached by the line above.
    a->SetPosition({11, 2, 3});
    EXPECT_TRUE(Near(c->position(), {11, 2, 3}));
    a->SetLocalEulerAngles({0, 0, 0});  // un-yawed: B's up (after its roll) is now -x
    // Without the yaw, B's doubled offset stays on +x: 11 + 2 = 13. C sits 2 back along -x and is
    // at 11 again, so B has to be checked as well to see the change.
    EXPECT_TRUE(Near(b->position(), {13, 2, 3}));
    EXPECT_TRUE(Near(c->position(), {11, 2, 3}));
    // World setters on a child are expressed in the parent's space.
    c->SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(c->position(), {0, 0, 0}));
    EXPECT_TRUE(Near(c->localPosition(), b->InverseTransformPoint({0, 0, 0})));
    c->SetRotation(Quaternion::identity());
    EXPECT_TRUE(Near(c->forward(), {0, 0, 1}));
    // B still carries its 90 degree roll, so C needs a local roll of -90, reported as 270, to be
    // unrotated in the world.
    EXPECT_TRUE(Near(c->localEulerAngles(), {0, 0, 270}));
}

TEST_F(TransformChain, SetParentWithAndWithoutWorldPositionStays) {
    c->SetParent(nullptr, true);
    EXPECT_TRUE(Near(c->position(), {1, 2, 3}));
    // A root's local values are its world values, so the scale becomes (2,2,2) times (1,1,3).
    EXPECT_TRUE(Near(c->localScale(), {2, 2, 6}));
    EXPECT_TRUE(Near(c->localEulerAngles(), {0, 90, 90}));

    c->SetParent(b, false);  // local values kept: back where it was relative to B, with root values
    EXPECT_TRUE(Near(c->localPosition(), {1, 2, 3}));
    // The local scale (2,2,6) taken over as a root is now doubled again by A.
    EXPECT_TRUE(Near(c->lossyScale(), {4, 4, 12}));

    Transform* d = world.CreateObject("D")->transform();
    d->SetPosition({5, 5, 5});
    d->SetParent(a, true);
    // D is (4,3,2) away from A. Undoing the yaw gives (-2,3,4), and dividing by the scale of 2
    // gives (-1,1.5,2).
    EXPECT_TRUE(Near(d->localPosition(), {-1, 1.5f, 2}));
    EXPECT_TRUE(Near(d->localEulerAngles(), {0, 270, 0}));
    EXPECT_TRUE(Near(d->localScale(), {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(Near(d->position(), {5, 5, 5}));
    EXPECT_TRUE(Near(d->forward(), {0, 0, 1}));
}

TEST_F(TransformChain, InvalidParentsAreRefused) {
    ScopedLogCapture capture;
    // Accepting C would close a loop in the parent chain, so the call must leave A a root.
    a->SetParent(c);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "descendant"));
    World other(std::make_shared<ManualClock>());
    Transform* foreign = other.CreateObject("foreign")->transform();
    foreign->SetParent(a);
    EXPECT_EQ(foreign->parent(), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "different worlds"));
}

TEST_F(TransformChain, MotionHelpers) {
    Transform* t = world.CreateObject("mover")->transform();
    t->SetEulerAngles({0, 90, 0});
    t->Translate({0, 0, 2});  // along its own forward (+x)
    EXPECT_TRUE(Near(t->position(), {2, 0, 0}));
    t->Translate({0, 0, 2}, Space::World);
    EXPECT_TRUE(Near(t->position(), {2, 0, 2}));
    t->Translate({1, 0, 0}, b);  // along B's right (+y)
    EXPECT_TRUE(Near(t->position(), {2, 1, 2}));

    t->Rotate({90, 0, 0});  // pitch about its own right: forward (+x) turns down
    EXPECT_TRUE(Near(t->forward(), {0, -1, 0}));
    t->SetRotation(Quaternion::identity());
    t->Rotate({0, 90, 0}, Space::World);
    t->Rotate({90, 0, 0}, Space::World);  // world pitch of +x forward: x axis unchanged
    EXPECT_TRUE(Near(t->forward(), {1, 0, 0}));
    // After the two world turns the mover's own up is +z, and -90 about it takes forward from +x
    // to -y. About the world's up, forward would have ended at +z.
    t->Rotate(Vector3::up(), -90, Space::Self);
    EXPECT_TRUE(Near(t->forward(), {0, -1, 0}));

    t->SetPosition({1, 0, 0});
    t->SetRotation(Quaternion::identity());
    t->RotateAround({0, 0, 0}, Vector3::up(), 90);
    EXPECT_TRUE(Near(t->position(), {0, 0, -1}));
    EXPECT_TRUE(Near(t->forward(), {1, 0, 0}));

    // The target is straight overhead, so the view direction is parallel to the world's up, which
    // cannot settle the roll; only forward is checked.
    t->LookAt({0, 5, -1});
    EXPECT_TRUE(Near(t->forward(), {0, 1, 0}));
    t->LookAt(*c);
    // C is at (1,2,3) and the mover at (0,0,-1), which gives the difference (1,2,4).
    EXPECT_TRUE(Near(t->forward(), (Vector3{1, 2, 4}).normalized()));
    t->SetForward({0, 0, -3});
    EXPECT_TRUE(Near(t->forward(), {0, 0, -1}));
    EXPECT_TRUE(Near(t->up(), {0, 1, 0}));
    t->SetUp({1, 0, 0});
    EXPECT_TRUE(Near(t->up(), {1, 0, 0}));
}

TEST_F(TransformChain, SiblingOrderAndFind) {
    Transform* x = world.CreateObject("x", a)->transform();
    Transform* y = world.CreateObject("y", a)->transform();
    EXPECT_EQ(a->childCount(), 3);
    EXPECT_EQ(y->GetSiblingIndex(), 2);
    y->SetAsFirstSibling();
    EXPECT_EQ(a->GetChild(0), y);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    y->SetSiblingIndex(99);  // clamped
    EXPECT_EQ(a->GetChild(2), y);
    // A negative index is clamped to the front, turning the order B, x, y into x, B, y.
    x->SetSiblingIndex(-5);
    EXPECT_EQ(a->GetChild(0), x);
    b->SetAsLastSibling();
    EXPECT_EQ(a->GetChild(2), b);
    {
        ScopedLogCapture capture;
        EXPECT_EQ(a->GetChild(3), nullptr);
        EXPECT_TRUE(capture->Contains(LogLevel::Error, "out of bounds"));
    }

    // Root objects are ordered the same way.
    Transform* r2 = world.CreateObject("r2")->transform();
    EXPECT_EQ(r2->GetSiblingIndex(), 1);
    r2->SetAsFirstSibling();
    EXPECT_EQ(world.rootObjects().front(), r2->sceneObject());

    b->sceneObject()->SetActive(false);  // Find sees inactive children
    EXPECT_EQ(a->Find("B/C"), c);
    EXPECT_EQ(a->Find("B"), b);
    EXPECT_EQ(a->Find(""), a);
    EXPECT_EQ(a->Find("B/missing"), nullptr);
    // An empty segment matches no child, so a doubled or leading slash finds nothing, whereas a
    // wholly empty path returns the starting transform.
    EXPECT_EQ(a->Find("B//C"), nullptr);
    EXPECT_EQ(a->Find("/B"), nullptr);
    EXPECT_EQ(a->Find("C"), nullptr);  // not a direct child
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(c));
    EXPECT_EQ(c->root(), a);
}

class ParentWatcher : public Behaviour {
    TESSARY_COMPONENT(ParentWatcher, Behaviour)

public:
    int parentChanges = 0;
    int childrenChanges = 0;
    void OnTransformParentChanged() override { ++parentChanges; }
    void OnTransformChildrenChanged() override { ++childrenChanges; }
};

TEST_F(TransformChain, HierarchyNotificationsAndDetach) {
    auto* onA = a->sceneObject()->AddComponent<ParentWatcher>();
    auto* onC = c->sceneObject()->AddComponent<ParentWatcher>();
    b->SetParent(nullptr);
    EXPECT_EQ(onC->parentChanges, 1);  // descendants are told too
    EXPECT_EQ(onA->childrenChanges, 1);
    b->DetachChildren();
    EXPECT_EQ(c->parent(), nullptr);
    // Detaching keeps the world position, although C's local values must change to do so.
    EXPECT_TRUE(Near(c->position(), {1, 2, 3}));
    EXPECT_EQ(onC->parentChanges, 2);
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

// A layout-rectangle-like transform: its own field, copied by Instantiate, and a size notification.
class BoxTransform : public Transform {
    TESSARY_COMPONENT(BoxTransform, Transform)

public:
    Vector2 size;
    void SetSize(const Vector2& value) {
        size = value;
        // Tells every component on the object, this transform included. The count is read again on
        // each pass, so the loop follows a callback that adds or removes components.
        for (std::size_t i = 0; i < sceneObject()->componentCount(); ++i) {
            sceneObject()->GetComponentAtIndex(i)->OnRectTransformDimensionsChange();
        }
    }
    void CopyFrom(const Component& source, const CloneMap& map) override {
        // The base part is chained so that the copy also gets its position. The cast below relies
        // on the source being a BoxTransform.
        Transform::CopyFrom(source, map);
        size = static_cast<const BoxTransform&>(source).size;
    }
};

class SizeWatcher : public Behaviour {
    TESSARY_COMPONENT(SizeWatcher, Behaviour)

public:
    int changes = 0;
    void OnRectTransformDimensionsChange() override { ++changes; }
};

class TransformSubclass : public ::testing::Test, public testing::WorldFixture {};

TEST_F(TransformSubclass, ObjectsCanCarryATransformSubclass) {
    SceneObject* panel = world.CreateObjectWith<BoxTransform>("panel");
    auto* box = panel->GetComponent<BoxTransform>();
    ASSERT_NE(box, nullptr);
    // The subclass takes the place of the plain transform, so a lookup by either type must find
    // the same component.
    EXPECT_EQ(panel->transform(), box);
    EXPECT_EQ(panel->GetComponent<Transform>(), box);
    auto* watcher = panel->AddComponent<SizeWatcher>();
    box->SetSize({100, 50});
    EXPECT_EQ(watcher->changes, 1);
    box->SetLocalPosition({3, 0, 0});

    SceneObject* copy = world.Instantiate(*panel);
    auto* copyBox = copy->GetComponent<BoxTransform>();
    ASSERT_NE(copyBox, nullptr);
    EXPECT_TRUE(copyBox->size == Vector2(100, 50));
    EXPECT_TRUE(copyBox->position() == Vector3(3, 0, 0));
    EXPECT_EQ(copy->AddComponent<BoxTransform>(), nullptr);  // never a second transform
    DestroyImmediate(copyBox);                               // nor removing it
    EXPECT_FALSE(copyBox->IsDestroyed());
}

}  // namespace
}  // namespace tessary
