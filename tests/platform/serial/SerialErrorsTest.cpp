// Files that are not valid scene JSON: every problem is an error naming the file, the object path and
// the value, and nothing is left behind.
#include "SerialFixture.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/SceneTemplate.h"

namespace tessary::testing {
namespace {

// One input and the message it must give. Messages are compared whole, so a change of wording in
// the loader has to be made here too.
struct BadCase {
    const char* text;
    const char* error;  // after "<file>: "
};

const BadCase kBadTemplates[] = {
    {R"({"name": "Root", "components": [{"type": "Foo"}]})", "/Root: unknown component type 'Foo'"},
    {R"({"name": "Main", "children": [{"name": "UIRoot", "components": [{"type": "Probe", "fields": {"bar": 1}}]}]})",
     "/Main/UIRoot: component 'Probe': unknown field 'bar'"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"count": "seven"}}]})",
     "/Root: component 'Probe': field 'count': number expected, got string"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"count": 2.5}}]})",
     "/Root: component 'Probe': field 'count': number has no integer representation"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"count": 4294967296}}]})",
     "/Root: component 'Probe': field 'count': number out of range for int32"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"mood": "Furious"}}]})",
     "/Root: component 'Probe': field 'mood': unknown enumeration member 'Furious'"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"offset": [1, 2, 3]}}]})",
     "/Root: component 'Probe': field 'offset': Vector3: object expected, got array"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"offset": {"x": 1, "q": 2}}}]})",
     "/Root: component 'Probe': field 'offset': Vector3 has no saved field 'q'"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"steps": [1, true]}}]})",
     "/Root: component 'Probe': field 'steps': [1]: number expected, got boolean"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"target": {"ref": 9}}}]})",
     "/Root: component 'Probe': field 'target': no object or component has id 9"},
    {R"({"name": "Root", "id": 1, "components": [{"type": "Probe", "fields": {"peer": {"ref": 1}}}]})",
     "/Root: component 'Probe': field 'peer': id 1 is a SceneObject, not a Probe"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"target": 5}}]})",
     "/Root: component 'Probe': field 'target': a reference {\"ref\": id} to a SceneObject expected, got "
     "number"},
    {R"({"name": "Root", "components": [{"type": "Probe", "fields": {"icon": {"ref": 1}}}]})",
     "/Root: component 'Probe': field 'icon': AssetRef has no saved field 'ref'"},
    {R"({"name": "Root", "id": 1, "children": [{"name": "A", "id": 1}]})", "/Root/A: id 1 is used twice"},
    {R"({"name": "Root", "colour": "red"})", "/Root: unknown key 'colour'"},
    {R"({"name": 7})", "root 0: 'name': string expected, got number"},
    {R"({"name": "Root", "children": [{"name": "A"}, 3]})",
     "/Root: children[1]: object expected, got number"},
    {R"({"name": "Root", "tag": "Nope"})", "/Root: tag 'Nope' is not defined"},
    {R"({"name": "Root", "layer": 40})", "/Root: layer 40 is outside 0..31"},
    {R"({"name": "Root", "layer": "Nowhere"})", "/Root: unknown layer 'Nowhere'"},
    {R"({"name": "Root", "active": 1})", "/Root: 'active': boolean expected, got number"},
    {R"({"name": "Root", "transform": {"type": "Probe"}})",
     "/Root: transform: 'Probe' is not a creatable Transform type"},
    {R"({"name": "Root", "transform": {"type": "Frame", "fields": {"sise": {"x": 1}}}})",
     "/Root: transform: unknown field 'sise'"},
    {R"({"name": "Root", "transform": {"localPosition": {"x": "1"}}})",
     "/Root: transform: 'localPosition': Vector3.x: number expected, got string"},
    {R"({"name": "Root", "transform": {"localRotation": {"w": 1}, "localEulerAngles": {"y": 1}}})",
     "/Root: transform: give either 'localRotation' or 'localEulerAngles', not both"},
    {R"({"name": "Root", "components": [{"type": "Frame"}]})",
     "/Root: component 'Frame': a transform type belongs in \"transform\", not in \"components\""},
    {R"({"name": "Root", "components": [{"type": "Probe", "enabled": "no"}]})",
     "/Root: component 'Probe': 'enabled': boolean expected, got string"},
    {R"({"name": "Root", "components": [{"fields": {}}]})",
     "/Root: components[0]: 'type': component type name expected"},
    {R"([1, 2])", "root 0: object expected, got array"},
    {"{\n  \"name\": \"Root\",\n  \"layer\" 5\n}",
     "line 3, column 11: invalid JSON: syntax error while parsing object separator - unexpected number "
     "literal; "
     "expected ':'"},
    {"{\"name\": \"Root\"",
     "line 1, column 16: invalid JSON: syntax error while parsing object - unexpected end "
     "of input; expected '}'"},
};

using SerialErrorsTest = SerialTest;

// Goes through a file on disk, so that the prefix is the path as Load reports it, with forward
// slashes on every platform.
TEST_F(SerialErrorsTest, BadTemplatesNameFileAndPath) {
    for (const BadCase& c : kBadTemplates) {
        const auto file = temp.Write("bad.prefab", c.text);
        // Declared inside the loop so that a message left from the previous case cannot satisfy
        // this one.
        std::string error;
        // The input is streamed into the failure text because the rows have no names of their own.
        EXPECT_FALSE(SceneTemplate::Load(file, error)) << c.text;
        EXPECT_EQ(error, file.generic_string() + ": " + c.error) << c.text;
    }
}

TEST_F(SerialErrorsTest, NestingIsLimited) {
    // 65 levels of children below the root are too many; 64 are fine.
    auto chain = [](int levels) {
        // Builds levels + 1 nested objects, since L0 is the root and not a level of children.
        // chain(1) gives L0 with the single child L1, whose own list is empty.
        std::string text;
        for (int i = 0; i <= levels; ++i)
            text += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
        // Runs as often as the loop above, closing one list and one object per turn to keep the
        // text valid JSON.
        for (int i = 0; i <= levels; ++i) text += "]}";
        return text;
    };
    std::string error;
    // Both sides of the limit are tried, so an off-by-one in either direction fails one of the two
    // checks.
    EXPECT_TRUE(SceneTemplate::Parse(chain(64), "deep.prefab", error)) << error;
    EXPECT_FALSE(SceneTemplate::Parse(chain(65), "deep.prefab", error));
    // The full path has 66 names, so only its start and its end are compared. L65 is the first
    // object past the limit.
    EXPECT_EQ(error.rfind("deep.prefab: /L0/L1/L2/", 0), 0u) << error;
    EXPECT_NE(error.find("/L64/L65: more than 64 levels of children"), std::string::npos) << error;

    // Raw JSON depth is refused before parsing, at the bracket that goes too deep.
    const std::string brackets =
        "{\"name\": \"x\", \"deep\":\n" + std::string(600, '[') + std::string(600, ']') + "}";
    EXPECT_FALSE(SceneTemplate::Parse(brackets, "deep.prefab", error));
    // The line break before the brackets makes the column equal the number of brackets opened. The
    // outer brace is already level 1, so bracket 511 reaches level 512 and bracket 512 is the
    // first one too deep. The 600 closing brackets balance the text, which leaves depth as the one
    // thing wrong with it.
    EXPECT_EQ(error, "deep.prefab: line 2, column 512: JSON nested deeper than 512 levels");
}

// Loading is all or nothing: root A is valid and comes first, yet it must not remain when B fails
// on a reference to an id that no object has.
TEST_F(SerialErrorsTest, AFailedSceneLoadLeavesTheWorldAsItWas) {
    world.CreateObject("Existing");
    const std::string scene = R"({"roots": [
        {"name": "A", "components": [{"type": "Probe"}], "children": [{"name": "A1"}]},
        {"name": "B", "components": [{"type": "Probe", "fields": {"target": {"ref": 77}}}]}]})";
    const auto file = temp.Write("bad.scene.json", scene);
    SceneLoadResult result = LoadScene(world, file);
    EXPECT_FALSE(result);
    // The path starts at /B, the root that holds the bad reference, and not at the scene as a
    // whole.
    EXPECT_EQ(result.error, file.generic_string() +
                                ": /B: component 'Probe': field 'target': no object or "
                                "component has id 77");
    EXPECT_TRUE(result.roots.empty());
    // Existing is the one object left. Had the load left its objects behind, A, A1 and B would
    // bring the count to 4.
    EXPECT_EQ(world.objectCount(), 1u);
    EXPECT_EQ(world.rootObjects().size(), 1u);

    // Mistakes in the outer shape of a scene come before any object is known, so those messages
    // have no object path. The last case puts a valid root ahead of a fault one level down in the
    // second root, to check both the path and the clean-up.
    const BadCase kBadScenes[] = {
        {R"([])", "a scene object {\"settings\": ..., \"roots\": [...]} expected, got array"},
        {R"({"settings": [], "roots": []})", "'settings': object expected, got array"},
        {R"({"roots": {}})", "'roots': array expected, got object"},
        {R"({"roots": [], "extra": 1})", "unknown key 'extra'"},
        {R"({"roots": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "components": [{"type": "Nope"}]}]}]})",
         "/B/C: unknown component type 'Nope'"},
    };
    for (const BadCase& c : kBadScenes) {
        // The cases share one world on purpose: an object left by one of them would show up in the
        // count right after it, next to the input that caused it.
        SceneLoadResult r = LoadSceneText(world, c.text, "s.json");
        EXPECT_FALSE(r) << c.text;
        EXPECT_EQ(r.error, std::string("s.json: ") + c.error);
        EXPECT_EQ(world.objectCount(), 1u) << c.text;
    }
    // A file that cannot be opened is reported through the same error field and with the same path
    // prefix as bad content, so callers have one failure to check.
    EXPECT_EQ(LoadScene(world, temp.path() / "missing.json").error,
              (temp.path() / "missing.json").generic_string() + ": cannot open the file");
}

}  // namespace
}  // namespace tessary::testing
