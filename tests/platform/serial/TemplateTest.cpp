// Templates: loading, instantiating (fields and references), saving back, asset references.
#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "SerialFixture.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/serial/SceneTemplate.h"

namespace tessary::testing {
namespace {

// A function that returns a value can't use ASSERT_TRUE, so a failed load is recorded with its
// error text here and null is returned. Callers assert on the result before they use it.
std::shared_ptr<SceneTemplate> LoadTurret(const LoadOptions& options = {}) {
    std::string error;
    auto turret = SceneTemplate::Load(Fixture("turret.prefab"), error, options);
    EXPECT_TRUE(turret) << error;
    return turret;
}

// Gives null when the path matches no child, so a test can compare the result or assert on it.
SceneObject* Child(SceneObject* object, const char* path) {
    Transform* t = object->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
}

// Compares bit patterns instead of values: 0.0f and -0.0f count as different here although ==
// calls them equal, and a last-digit rounding change shows up too.
bool SameBits(const Quaternion& a, const Quaternion& b) {
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z) &&
           bits(a.w) == bits(b.w);
}

using SerialTemplateTest = SerialTest;

// Compares one copy with both the fixture's values and the prototype. The prototype is checked
// first, while the world is still empty, so the object count can show that loading added nothing
// to the scene.
TEST_F(SerialTemplateTest, InstantiatesFieldsAndPointsInternalReferencesIntoTheCopy) {
    auto turret = LoadTurret();
    ASSERT_TRUE(turret);
    // The prototype lives outside the scene and never woke up.
    SceneObject* proto = turret->root();
    ASSERT_TRUE(proto);
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_EQ(proto->GetComponent<Probe>()->awakes, 0);

    SceneObject* copy = turret->Instantiate(world);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->world(), &world);
    EXPECT_EQ(copy->name(), "Turret(Clone)");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 5);
    const Transform* t = copy->transform();
    EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(t->localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));

    auto* probe = copy->GetComponent<Probe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->count, 7);
    // 1.5 is also the member's default, so this holds whether the value was read or left alone.
    EXPECT_EQ(probe->speed, 1.5f);
    EXPECT_EQ(probe->label, "main gun");
    EXPECT_EQ(probe->mood, Mood::Angry);
    EXPECT_EQ(probe->offset.x, 0.5f);
    EXPECT_EQ(probe->offset.z, 0.1f);
    EXPECT_EQ(probe->steps, (std::vector<int>{3, 1, 4, 1, 5}));
    // This is 2^53 + 1, the first whole number a double can't hold. Passing through a double would
    // turn it into 9007199254740992.
    EXPECT_EQ(probe->big, 9007199254740993);
    EXPECT_EQ(probe->icon.asset, "Assets/UI/Icons/Star.png");
    EXPECT_EQ(probe->awakes, 1);
    // 7 instead of the initial -1 shows that the fields were filled in before Awake took its
    // snapshot.
    EXPECT_EQ(probe->countAtAwake, 7);

    SceneObject* barrel = Child(copy, "Barrel");
    SceneObject* sight = Child(copy, "Sight");
    ASSERT_TRUE(barrel && sight);
    auto* barrelProbe = barrel->GetComponent<Probe>();
    ASSERT_TRUE(barrelProbe);
    EXPECT_EQ(barrelProbe->label, "barrel");
    EXPECT_EQ(barrelProbe->mood, Mood::Sleepy);
    EXPECT_FALSE(barrelProbe->enabled());
    EXPECT_EQ(barrel->transform()->localPosition(), Vector3(0, 0, 1.5f));

    // Every reference inside the tree now names the copy, not the prototype.
    EXPECT_EQ(probe->target.TryGet(), barrel);
    EXPECT_EQ(probe->anchor.TryGet(), barrel->transform());
    EXPECT_EQ(probe->peer.TryGet(), barrelProbe);
    EXPECT_EQ(barrelProbe->peer.TryGet(), probe);
    ASSERT_EQ(probe->links.size(), 3u);
    EXPECT_EQ(probe->links[0].TryGet(), barrel);
    // A null entry keeps its slot; dropping it would move the sight from index 2 to index 1.
    EXPECT_TRUE(probe->links[1].IsNull());
    EXPECT_EQ(probe->links[2].TryGet(), sight);
    // Guards against a handle that was copied as it stood and still points into the prototype's
    // tree.
    EXPECT_NE(probe->target.TryGet(), Child(proto, "Barrel"));

    // The layout-rectangle stand-in kept its type and fields; the inactive child stays inactive.
    EXPECT_FALSE(sight->activeSelf());
    // The cast fails if the child was rebuilt with a plain Transform, which would also lose size
    // and pivot.
    auto* frame = dynamic_cast<Frame*>(sight->transform());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size, Vector2(40, 20));
    EXPECT_EQ(frame->pivot, Vector2(0.5f, 0.5f));
}

// A reference is redirected when its target is part of the template and kept when it is not. Two
// copies under one parent show both cases side by side, and show that the copies share no field
// values.
TEST_F(SerialTemplateTest, ReferencesOutOfTheTemplateStayAndCopiesAreIndependent) {
    auto turret = LoadTurret();
    ASSERT_TRUE(turret);
    SceneObject* outside = world.CreateObject("Outside");
    // The prototype itself is edited, so both later copies pick this up. The file supplies three
    // links, which puts the outside object at index 3.
    turret->root()->GetComponent<Probe>()->links.push_back(outside);

    Transform* parent = world.CreateObject("Parent")->transform();
    SceneObject* a = turret->Instantiate(world, parent);
    SceneObject* b = turret->Instantiate(world, parent);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform()->parent(), parent);
    auto* pa = a->GetComponent<Probe>();
    auto* pb = b->GetComponent<Probe>();
    ASSERT_EQ(pa->links.size(), 4u);
    EXPECT_EQ(pa->links[3].TryGet(), outside);
    EXPECT_EQ(pb->links[3].TryGet(), outside);
    EXPECT_EQ(pa->target.TryGet(), Child(a, "Barrel"));
    EXPECT_EQ(pb->target.TryGet(), Child(b, "Barrel"));
    // Changing one copy must reach neither its sibling nor the prototype, which both still hold
    // the 7 from the file.
    pa->count = 99;
    EXPECT_EQ(pb->count, 7);
    EXPECT_EQ(turret->root()->GetComponent<Probe>()->count, 7);
}

TEST_F(SerialTemplateTest, SaveLoadSaveIsByteIdentical) {
    auto turret = LoadTurret();
    ASSERT_TRUE(turret);
    // A rotation its Euler angles do not reproduce bit for bit, on a child: written as the quaternion.
    const Quaternion odd = Quaternion::AngleAxis(10.0f, Vector3(1, 2, 3));
    Child(turret->root(), "Barrel")->transform()->SetLocalRotation(odd);

    std::string error;
    const auto first = temp.path() / "turret.prefab";
    ASSERT_TRUE(turret->Save(first, error)) << error;
    auto reloaded = SceneTemplate::Load(first, error);
    ASSERT_TRUE(reloaded) << error;
    const auto second = temp.path() / "again.prefab";
    // The second save starts from the reloaded template, so a value that changes on each trip
    // through the file makes the two texts differ.
    ASSERT_TRUE(reloaded->Save(second, error)) << error;
    const std::string text = ReadFile(first);
    EXPECT_EQ(text, ReadFile(second));
    // Equal texts alone don't prove this: a rotation rounded by the first save would be written
    // the same way by the second. Comparing with the value set above catches that.
    EXPECT_TRUE(SameBits(Child(reloaded->root(), "Barrel")->transform()->localRotation(), odd));
    EXPECT_EQ(reloaded->root()->GetComponent<Probe>()->big, 9007199254740993);

    // The written form: defaults left out, ids renumbered over the referenced objects in tree order.
    EXPECT_EQ(text, ReadFixture("turret.saved.prefab"));
}

// A component type that is not registered by name could be saved but never read back.
class Unlisted : public Behaviour {
    TESSARY_COMPONENT(Unlisted, Behaviour)
};

// Saving refuses data that a later load could not restore, and the error names the file, the
// object path, the component and, for a bad reference, the field. The last part covers a case that
// looks similar but must succeed: a handle whose object is gone.
TEST_F(SerialTemplateTest, SavingWhatCouldNotBeReadBackFails) {
    auto turret = LoadTurret();
    ASSERT_TRUE(turret);
    // The outside object is alive in the world but not part of the turret's tree, so the saved
    // file would have nothing for this link to refer to.
    turret->root()->GetComponent<Probe>()->links.push_back(world.CreateObject("Outside"));
    std::string text, error;
    EXPECT_FALSE(turret->ToJsonText(text, error));
    EXPECT_EQ(error, Fixture("turret.prefab").generic_string() +
                         ": /Turret: component 'Probe': field 'links': refers to 'Outside' (a SceneObject) "
                         "outside the saved objects");

    SceneObject* live = world.CreateObject("Live");
    live->AddComponent<Unlisted>();
    // This call takes a live object directly, without a template around it. The name passed in is
    // what the error message starts with.
    EXPECT_FALSE(TemplateToJsonText(*live, "live.prefab", text, error));
    EXPECT_EQ(error,
              "live.prefab: /Live: component 'Unlisted': component type 'Unlisted' is not registered by "
              "name, so the file could not be read back");

    // A reference to a destroyed object is saved as the null handle it has become.
    world.DestroyImmediate(live->GetComponent<Unlisted>());
    auto* probe = live->AddComponent<Probe>();
    SceneObject* gone = world.CreateObject("Gone", live->transform());
    probe->target = gone;
    probe->links = {gone};
    // Both handles were set while the object lived, so they go stale here instead of being null
    // from the start.
    world.DestroyImmediate(gone);
    ASSERT_TRUE(TemplateToJsonText(*live, "live.prefab", text, error)) << error;
    const nlohmann::json fields = nlohmann::json::parse(text)["components"][0]["fields"];
    // A single null handle equals the field's default and is left out, while a null inside a list
    // is written so that the list keeps its length.
    EXPECT_FALSE(fields.contains("target"));
    EXPECT_EQ(fields["links"], nlohmann::json::array({nullptr}));
}

TEST_F(SerialTemplateTest, AssetReferencesResolveThroughTheResolver) {
    std::vector<std::string> asked;
    const auto star = std::make_shared<TextAsset>("png bytes");
    LoadOptions options;
    // The resolver records each address it is asked for, so the test can check both what was
    // requested and how often. Failure is a null result with the reason in error.
    options.assets = [&](const std::string& address, std::string& error) -> std::shared_ptr<AssetObject> {
        asked.push_back(address);
        if (address == "Assets/UI/Icons/Star.png") return star;
        error = "not in the package";
        return nullptr;
    };
    auto turret = LoadTurret(options);
    ASSERT_TRUE(turret);
    // Checked before Instantiate, so the request must have come from loading. The copy made next
    // holds the very same asset object, not an equal one.
    EXPECT_EQ(asked, std::vector<std::string>{"Assets/UI/Icons/Star.png"});
    SceneObject* copy = turret->Instantiate(world);
    EXPECT_EQ(copy->GetComponent<Probe>()->icon.Get<TextAsset>(), star);

    std::string text = ReadFixture("turret.prefab");
    // Replaces the ten characters of "Icons/Star", which turns Assets/UI/Icons/Star.png into
    // Assets/UI/missing.png, an address the resolver rejects.
    text.replace(text.find("Icons/Star"), 10, "missing");
    std::string error;
    EXPECT_FALSE(SceneTemplate::Parse(text, "turret.prefab", error, options));
    // The resolver's own reason ends the message, after the place in the template where the
    // address was used.
    EXPECT_EQ(error,
              "turret.prefab: /Turret: component 'Probe': field 'icon': asset 'Assets/UI/missing.png': "
              "not in the package");
}

// Goes from a live tree to a template and back to a second live tree. The target has to follow
// both steps: the final copy must point at its own Child, not at the one in the original tree.
TEST_F(SerialTemplateTest, FromObjectCopiesALiveTree) {
    SceneObject* live = world.CreateObject("Live");
    SceneObject* child = world.CreateObject("Child", live->transform());
    auto* probe = live->AddComponent<Probe>();
    probe->target = child;
    probe->count = 5;
    auto made = SceneTemplate::FromObject(*live);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->root()->name(), "Live");
    SceneObject* copy = made->Instantiate(world);
    EXPECT_EQ(copy->GetComponent<Probe>()->target.TryGet(), Child(copy, "Child"));
    EXPECT_EQ(copy->GetComponent<Probe>()->count, 5);
}

}  // namespace
}  // namespace tessary::testing
