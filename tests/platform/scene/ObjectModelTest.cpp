/*
 * Covers the object model around the frame loop: handle validity, component lookup, message
 * delivery, and tags, layers and scene searches. The suite registers its own component types once,
 * and the tests then reach them by C++ type, by class name or by message name. Many searches are
 * run twice, with and without inactive objects, because activity in the hierarchy decides what
 * they may return. Refused operations are checked through captured error logs as well as through
 * the unchanged state or null result.
 */
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/TagLayerRegistry.h"

namespace tessary {
namespace {

using testing::Passive;
using testing::Recorder;

class Collider : public Behaviour {
    TESSARY_COMPONENT(Collider, Behaviour)
};

class BoxCollider : public Collider {
    TESSARY_COMPONENT(BoxCollider, Collider)

public:
    std::vector<std::string> received;
    // std::get throws if the argument holds another type, so the sender has to pass a std::string
    // and not a bare literal.
    void OnHit(const MessageArg& arg) { received.push_back(std::get<std::string>(arg)); }
    void Reset() { received.push_back("reset"); }
};

// An interface, found by dynamic_cast.
struct IClickHandler {
    virtual ~IClickHandler() = default;
    virtual void Click() = 0;
};

// IClickHandler is a second base outside the component hierarchy, so a pointer to it can have a
// different address from the Button itself.
class Button : public Behaviour, public IClickHandler {
    TESSARY_COMPONENT(Button, Behaviour)

public:
    int clicks = 0;
    void Click() override { ++clicks; }
};

class ObjectModel : public ::testing::Test, public testing::WorldFixture {
protected:
    // Runs once before the first test of the suite. Message names are bound to BoxCollider's
    // methods here, and SendMessage finds a receiver through these bindings, not through the C++
    // method names.
    static void SetUpTestSuite() {
        auto& registry = ComponentTypeRegistry::Instance();
        registry.Register<Collider>();
        auto& box = registry.Register<BoxCollider>();
        RegisterMessage(box, "OnHit", &BoxCollider::OnHit);
        RegisterMessage(box, "Reset", &BoxCollider::Reset);
        registry.Register<Button>();
    }
};

TEST_F(ObjectModel, HandlesResolveUntilDestroyedAndSlotsAreReused) {
    // The table is shared by the whole process, so the test measures against a baseline instead of
    // an absolute count.
    const std::size_t liveBefore = ObjectTable::LiveCount();
    Handle<SceneObject> first = world.CreateObject("first");
    const ObjectId firstId = first.id();
    EXPECT_EQ(ObjectTable::LiveCount(), liveBefore + 2);  // the object and its transform
    DestroyImmediate(first.Get());
    EXPECT_EQ(ObjectTable::LiveCount(), liveBefore);
    Handle<SceneObject> second = world.CreateObject("second");
    EXPECT_TRUE(first.IsNull());
    EXPECT_FALSE(second.IsNull());
    // Equality compares the ids: both handles have the same index, and just the generation keeps
    // them apart.
    EXPECT_NE(first, second);
    // The freed slot was reused with a new generation: the old handle cannot see the new object.
    EXPECT_EQ(second.id().index, firstId.index);
    EXPECT_NE(second.id().generation, firstId.generation);
    EXPECT_EQ(first.TryGet(), nullptr);
    EXPECT_GT(second->GetInstanceID(), 0);
    EXPECT_NE(second->GetInstanceID(), second->transform()->GetInstanceID());
}

TEST_F(ObjectModel, ComponentsByTypeBaseClassNameAndInterface) {
    SceneObject* o = world.CreateObject("o");
    auto* box = o->AddComponent<BoxCollider>();
    auto* button = o->AddComponent<Button>();
    EXPECT_EQ(o->GetComponent<Collider>(), box);  // base class matches a subclass
    EXPECT_EQ(o->GetComponent<BoxCollider>(), box);
    EXPECT_EQ(o->GetComponent<Transform>(), o->transform());
    // BoxCollider and Button count, Transform does not, as it is no Behaviour.
    EXPECT_EQ(o->GetComponents<Behaviour>().size(), 2u);
    EXPECT_EQ(o->GetComponent<IClickHandler>(), static_cast<IClickHandler*>(button));
    EXPECT_EQ(o->GetComponent("Collider"), box);
    EXPECT_EQ(o->GetComponent("Transform"), o->transform());
    EXPECT_EQ(o->GetComponent("Nope"), nullptr);
    EXPECT_EQ(box->GetComponent<Button>(), button);

    // The same type may be added to an object twice. The new component is awoken at once, as with
    // the typed overload.
    Component* byName = o->AddComponent("BoxCollider");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->TypeName(), "BoxCollider");
    EXPECT_TRUE(static_cast<Behaviour*>(byName)->awoken());
    EXPECT_EQ(o->GetComponents<BoxCollider>().size(), 2u);

    // The capture starts just before three refused additions, an unknown name, a second Transform
    // and an abstract type, which together account for the three errors.
    ScopedLogCapture capture;
    EXPECT_EQ(o->AddComponent("Missing"), nullptr);
    EXPECT_EQ(o->AddComponent<Transform>(), nullptr);
    EXPECT_EQ(o->AddComponent(Behaviour::StaticType()), nullptr);  // abstract
    EXPECT_EQ(capture->Count(LogLevel::Error), 3u);
}

TEST_F(ObjectModel, InChildrenAndInParentRespectActivity) {
    SceneObject* root = world.CreateObject("root");
    SceneObject* mid = world.CreateObject("mid", root->transform());
    SceneObject* leaf = world.CreateObject("leaf", mid->transform());
    auto* rootBox = root->AddComponent<BoxCollider>();
    auto* leafBox = leaf->AddComponent<BoxCollider>();
    // Leaf keeps its own active flag but becomes inactive through mid, so the default searches no
    // longer see leafBox.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<BoxCollider>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<BoxCollider>(true).size(), 2u);
    EXPECT_EQ(mid->GetComponentInChildren<BoxCollider>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<BoxCollider>(true), leafBox);
    // The upward search begins at the object itself. By default it passes over leaf and mid and
    // ends at root; with true it stops at leaf's own component.
    EXPECT_EQ(leaf->GetComponentInParent<BoxCollider>(), rootBox);  // leaf and mid are inactive
    EXPECT_EQ(leaf->GetComponentInParent<BoxCollider>(true), leafBox);
    EXPECT_EQ(leaf->GetComponentsInParent<Collider>(true).size(), 2u);
    EXPECT_EQ(world.FindObjectsOfType<BoxCollider>().size(), 1u);
    EXPECT_EQ(world.FindObjectOfType<BoxCollider>(true), rootBox);
}

TEST_F(ObjectModel, SendMessageReachesRegisteredReceivers) {
    ScopedLogCapture capture;
    SceneObject* o = world.CreateObject("o");
    auto* box = o->AddComponent<BoxCollider>();
    box->SetEnabled(false);  // disabled components still receive messages
    o->AddComponent<Recorder>();
    o->SendMessage("OnHit", std::string("bullet"));
    EXPECT_EQ(box->received, std::vector<std::string>{"bullet"});
    // The last argument says whether a missing receiver is an error; with false the call stays
    // silent.
    o->SendMessage("Missing", {}, false);
    EXPECT_EQ(capture->Count(LogLevel::Error), 0u);
    o->SendMessage("Missing");
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "SendMessage Missing has no receiver!"));

    SceneObject* child = world.CreateObject("child", o->transform());
    auto* childBox = child->AddComponent<BoxCollider>();
    // Broadcast goes down from o and reaches both boxes, then the upward message from child
    // reaches both again. That makes two for childBox and, with the earlier "bullet", three for
    // box.
    o->BroadcastMessage("Reset");
    child->SendMessageUpwards("Reset");
    EXPECT_EQ(childBox->received, (std::vector<std::string>{"reset", "reset"}));
    EXPECT_EQ(box->received.size(), 3u);

    o->SetActive(false);  // inactive objects receive nothing
    capture->Clear();
    o->SendMessage("Reset");
    EXPECT_EQ(box->received.size(), 3u);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "SendMessage Reset has no receiver!"));
}

TEST_F(ObjectModel, TagsLayersAndSceneFind) {
    ScopedLogCapture capture;
    TagRegistry::Add("UITag");
    SceneObject* ui = world.CreateObject("Canvas");
    ui->SetTag("UITag");
    ui->SetLayer(LayerRegistry::NameToLayer("UI"));
    EXPECT_EQ(ui->layer(), 5);
    EXPECT_EQ(LayerRegistry::LayerToName(0), "Default");
    // Each layer sets the bit of its number: Default is 0 and UI is 5, so 0x01 | 0x20 = 0x21. The
    // unknown name adds nothing.
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "nope"}).value, 0x21u);
    // Layers have to fit a 32-bit mask, so 32 is out of range and the old layer stays.
    ui->SetLayer(32);
    EXPECT_EQ(ui->layer(), 5);
    ui->SetTag("Undefined");
    EXPECT_EQ(ui->tag(), "UITag");
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Tag: Undefined is not defined."));

    SceneObject* panel = world.CreateObject("Panel", ui->transform());
    SceneObject* hidden = world.CreateObject("Hidden", panel->transform());
    hidden->SetTag("UITag");
    // Both ui and hidden carry the tag; the single search returns the root object.
    EXPECT_EQ(world.FindWithTag("UITag"), ui);
    EXPECT_EQ(world.FindGameObjectsWithTag("UITag").size(), 2u);
    // A bare name is found at any depth, a path is followed from a root object, and a leading
    // slash is accepted.
    EXPECT_EQ(world.Find("Hidden"), hidden);
    EXPECT_EQ(world.Find("Canvas/Panel/Hidden"), hidden);
    EXPECT_EQ(world.Find("/Canvas/Panel"), panel);
    hidden->SetActive(false);
    EXPECT_EQ(world.Find("Hidden"), nullptr);  // the scene search skips inactive objects
    EXPECT_EQ(world.Find("Canvas/Panel/Hidden"), nullptr);
    EXPECT_EQ(ui->transform()->Find("Panel/Hidden"), hidden->transform());  // the transform search does not
    EXPECT_EQ(world.FindGameObjectsWithTag("UITag").size(), 1u);
    // An undefined tag gives null and an error, not just an empty result.
    EXPECT_EQ(world.FindWithTag("NoSuchTag"), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Tag: NoSuchTag is not defined."));
}

}  // namespace
}  // namespace tessary
