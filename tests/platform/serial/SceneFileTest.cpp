// Scene files (roots + settings) and the "template" asset type.
#include <any>
#include <nlohmann/json.hpp>

#include "SerialFixture.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/SceneTemplate.h"
#include "platform/serial/SerialTypes.h"

namespace tessary::testing {
namespace {

using SerialSceneTest = SerialTest;

TEST_F(SerialSceneTest, TwoRootsWithSettingsAndReferencesAcrossRoots) {
    // An object that is not part of the scene, to show that loading adds to the world: one
    // existing root plus two loaded ones gives the three counted below.
    world.CreateObject("AlreadyThere");
    SceneLoadResult scene = LoadScene(world, Fixture("two_roots.scene.json"));
    ASSERT_TRUE(scene) << scene.error;
    ASSERT_EQ(scene.roots.size(), 2u);
    SceneObject* main = scene.roots[0];
    SceneObject* enemy = scene.roots[1];
    EXPECT_EQ(main->name(), "Main");
    EXPECT_EQ(enemy->name(), "Enemy");
    EXPECT_EQ(world.rootObjects().size(), 3u);
    EXPECT_EQ(scene.settings["fog"]["density"], 0.01);
    EXPECT_EQ(scene.settings["ambient"]["b"], 0.25);

    // Every field was set before any Awake, and only the active root woke up.
    auto* probe = main->GetComponent<Probe>();
    // The values recorded during Awake matter more than the current ones. The target seen there is
    // the second root, so a reference to a later root has to be resolved before the first root
    // wakes.
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(probe->countAtAwake, 3);
    EXPECT_EQ(probe->targetAtAwake.TryGet(), enemy);
    EXPECT_FALSE(enemy->activeSelf());
    // An inactive root still gets its fields, here a count of 4, although its Awake has not run.
    EXPECT_EQ(enemy->GetComponent<Probe>()->awakes, 0);
    EXPECT_EQ(enemy->GetComponent<Probe>()->count, 4);
    SceneObject* ui = main->transform()->Find("UIRoot")->sceneObject();
    EXPECT_EQ(ui->layer(), 5);
    // The cast is non-null only if the loader built the transform type the file asks for and not a
    // plain Transform.
    EXPECT_TRUE(dynamic_cast<Frame*>(ui->transform()));

    // Save, load into a new world, save again: the same bytes.
    world.DestroyImmediate(world.Find("AlreadyThere"));
    std::string error;
    const auto first = temp.path() / "first.scene.json";
    // SaveScene is given the world and no list of roots, which is why AlreadyThere is destroyed
    // first: it would otherwise be written as a third root.
    ASSERT_TRUE(SaveScene(world, first, scene.settings, error)) << error;
    World other(clock);
    SceneLoadResult again = LoadScene(other, first);
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.settings, scene.settings);
    // The reference must lead to the second root of the new world. Comparing with enemy would be
    // wrong, as that object belongs to the first world.
    EXPECT_EQ(again.roots[0]->GetComponent<Probe>()->target.TryGet(), again.roots[1]);
    const auto second = temp.path() / "second.scene.json";
    ASSERT_TRUE(SaveScene(other, second, again.settings, error)) << error;
    // Comparing bytes also catches changes in key order, number format or ids that a comparison of
    // loaded values would miss.
    EXPECT_EQ(ReadFile(first), ReadFile(second));
}

// A scene appears at once: the first root's Awake finds the later roots and their children.
TEST_F(SerialSceneTest, AwakeSeesEveryObjectOfTheScene) {
    // The two labels are paths that point at each other: Boot looks forward to a child of a later
    // root, and Panel looks back to an earlier root. Waking objects while the roots are still
    // being built would break the forward lookup.
    SceneLoadResult scene = LoadSceneText(world, R"({"roots": [
        {"name": "Boot", "components": [{"type": "Probe", "fields": {"label": "Viewer/Panel"}}]},
        {"name": "Viewer", "children": [{"name": "Panel",
            "components": [{"type": "Probe", "fields": {"label": "Boot"}}]}]},
        {"name": "Hidden", "active": false}]})",
                                          "scene.json");
    ASSERT_TRUE(scene) << scene.error;
    SceneObject* panel = world.Find("Viewer/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(scene.roots[0]->GetComponent<Probe>()->foundAtAwake.TryGet(), panel);
    EXPECT_EQ(panel->GetComponent<Probe>()->foundAtAwake.TryGet(), scene.roots[0]);
    EXPECT_FALSE(scene.roots[2]->activeInHierarchy());
}

// Both top-level keys may be left out. Missing settings come back as an empty object and not as
// null, so they can be passed straight on to SceneToJsonText.
TEST_F(SerialSceneTest, EmptySceneAndBadSettings) {
    SceneLoadResult empty = LoadSceneText(world, "{}", "empty.json");
    ASSERT_TRUE(empty) << empty.error;
    EXPECT_TRUE(empty.roots.empty());
    EXPECT_EQ(empty.settings, nlohmann::json::object());
    std::string text, error;
    ASSERT_TRUE(SceneToJsonText({}, empty.settings, "empty.json", text, error)) << error;
    // Pins the exact layout: settings before roots, two-space indent, both keys present even when
    // empty, and a newline at the end.
    EXPECT_EQ(text, "{\n  \"settings\": {},\n  \"roots\": []\n}\n");
    // The writer refuses settings that are not an object, as the loader does, and the name passed
    // in becomes the prefix of the message.
    EXPECT_FALSE(SceneToJsonText({}, nlohmann::json::array(), "empty.json", text, error));
    EXPECT_EQ(error, "empty.json: the scene settings must be a JSON object, not array");
}

// Looks up the "template" decoder and instantiate hook in a registry of its own. GoogleTest builds
// a new fixture object per test, so the registrations start afresh each time.
class TemplateAssetTypeTest : public SerialTest {
protected:
    TemplateAssetTypeTest() { RegisterSerialTypes(registry); }

    // Null means either that no decoder is registered, in which case error is left untouched, or
    // that decoding failed. Tests print error to tell which.
    std::shared_ptr<AssetObject> Decode(std::string payload, const std::string& address, std::string& error) {
        const AssetDecoder* decoder = registry.FindDecoder("template");
        if (!decoder) return nullptr;
        auto asset = (*decoder)(payload, address, error);
        if (asset) asset->SetIdentity(address, "template");  // as the package does
        return asset;
    }
    // An empty result stands for a missing hook or a failed call. The hook gets the asset but not
    // its address, so the address in its messages has to come from the asset itself.
    std::any Instantiate(const AssetObject& asset, const std::any& parent, std::string& error) {
        const InstantiateHook* hook = registry.FindInstantiateHook("template");
        return hook ? (*hook)(asset, parent, error) : std::any();
    }

    AssetTypeRegistry registry;
};

TEST_F(TemplateAssetTypeTest, DecodesBytesAndInstantiatesUnderTheGivenParent) {
    std::string error;
    auto asset = Decode(ReadFixture("turret.prefab"), "Assets/Units/Turret.prefab", error);
    ASSERT_TRUE(asset) << error;
    ASSERT_TRUE(std::dynamic_pointer_cast<SceneTemplate>(asset));

    SceneObject* parent = world.CreateObject("Units");
    // The accepted ways to name one parent: object pointer, transform pointer, and a handle to
    // either. The same asset is used for all four copies, so instantiating must not use it up.
    const std::any parents[] = {std::any(parent), std::any(parent->transform()),
                                std::any(parent->GetHandle()),
                                std::any(Handle<Transform>(parent->transform()))};
    for (const std::any& p : parents) {
        std::any made = Instantiate(*asset, p, error);
        ASSERT_TRUE(made.has_value()) << error;
        // any_cast needs the exact stored type and throws otherwise, so this also checks that the
        // hook returns a SceneObject pointer.
        SceneObject* copy = std::any_cast<SceneObject*>(made);
        EXPECT_EQ(copy->name(), "Turret(Clone)");
        EXPECT_EQ(copy->transform()->parent(), parent->transform());
        // The count of 7 was already in place when the copy's Awake ran, as with a loaded scene.
        EXPECT_EQ(copy->GetComponent<Probe>()->countAtAwake, 7);
    }
    // No parent: a root of the current world.
    std::any root = Instantiate(*asset, {}, error);
    ASSERT_TRUE(root.has_value()) << error;
    EXPECT_EQ(std::any_cast<SceneObject*>(root)->transform()->parent(), nullptr);
    // The four earlier copies hang under Units, so the roots are Units and the copy made without a
    // parent.
    EXPECT_EQ(world.rootObjects().size(), 2u);

    EXPECT_FALSE(Instantiate(*asset, std::any(42), error).has_value());
    EXPECT_EQ(error,
              "cannot instantiate Assets/Units/Turret.prefab: the parent must be a SceneObject*, "
              "Transform* or a handle to one");
    // A handle outlives its object. A dead parent must give its own error, and must not be taken
    // for an empty parent, which would quietly make a new root.
    Handle<SceneObject> gone = world.CreateObject("Gone");
    world.DestroyImmediate(gone.Get());
    EXPECT_FALSE(Instantiate(*asset, std::any(gone), error).has_value());
    EXPECT_EQ(error, "cannot instantiate Assets/Units/Turret.prefab: the parent was destroyed");
}

TEST_F(TemplateAssetTypeTest, BadBytesNameTheAddress) {
    std::string error;
    EXPECT_FALSE(
        Decode("{\"name\": \"X\", \"components\": [{\"type\": \"Nope\"}]}", "Assets/UI/X.prefab", error));
    EXPECT_EQ(error, "Assets/UI/X.prefab: /X: unknown component type 'Nope'");
    EXPECT_FALSE(Decode("not json", "Assets/UI/X.prefab", error));
    // rfind with position 0 returns 0 only when the text starts with the prefix. The parser's own
    // wording after it is left open. Column 2 is where "not" stops matching the literal null.
    EXPECT_EQ(error.rfind("Assets/UI/X.prefab: line 1, column 2: invalid JSON: ", 0), 0u) << error;
    // A root without a name is named after the file.
    auto unnamed = Decode("{}", "Assets/UI/Empty.prefab", error);
    ASSERT_TRUE(unnamed) << error;
    // The name is the last part of the address without its extension.
    EXPECT_EQ(std::static_pointer_cast<SceneTemplate>(unnamed)->root()->name(), "Empty");
}

}  // namespace
}  // namespace tessary::testing
