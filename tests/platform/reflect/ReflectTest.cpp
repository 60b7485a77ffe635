// Reflection without scripts: descriptions, generic field access, JSON fields and cloning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/FieldAccess.h"
#include "platform/reflect/JsonFields.h"
#include "platform/reflect/MathReflection.h"

namespace tessary {
namespace {

using nlohmann::json;

// The narrow underlying type and the gap between 0 and 3 show that values are stored and written
// as such, not as positions in the list of members.
enum class Shape : std::int16_t { Circle = 0, Square = 3 };

// A test world of engine objects: slot index + generation, like the scene's handles.
struct Thing {
    ObjectHandle handle;
    std::string name;
};
// The slots are static and only grow, so an object's index depends on which tests ran before.
// Expected texts are therefore built from the actual handle.
struct ThingWorld {
    static inline std::vector<std::unique_ptr<Thing>> slots = [] {
        std::vector<std::unique_ptr<Thing>> v;
        v.emplace_back();  // index 0 is "no object"
        return v;
    }();
    static Thing* Make(std::string name) {
        // The size is read before the vector grows, so it equals the index the new object gets.
        // Growth moves the owning pointers, not the objects, so pointers returned earlier stay
        // valid.
        slots.push_back(
            std::make_unique<Thing>(Thing{{static_cast<std::uint32_t>(slots.size()), 1}, std::move(name)}));
        return slots.back().get();
    }
    static void* Resolve(ObjectHandle h) {
        // A handle resolves only if its index is in range, the slot is filled and the generation
        // matches. Index 0 has an empty slot and so gives null.
        return h.index < slots.size() && slots[h.index] && slots[h.index]->handle == h ? slots[h.index].get()
                                                                                       : nullptr;
    }
};
struct ThingRef {
    ObjectHandle handle;
    friend bool operator==(const ThingRef&, const ThingRef&) = default;
};

}  // namespace

// Tells reflection that ThingRef is a handle to a Thing. It stands outside the unnamed namespace
// because a specialisation must be declared in a namespace enclosing the template, and it comes
// before Record binds its ThingRef fields, since it must be seen before first use.
template <>
struct HandleAdapter<ThingRef> {
    static constexpr bool kDefined = true;
    using Target = Thing;
    static ObjectHandle Get(const ThingRef& r) { return r.handle; }
    static ThingRef Make(ObjectHandle h) { return {h}; }
};

namespace {

struct Inner {
    int level = 1;
    std::string tag = "t";
    friend bool operator==(const Inner&, const Inner&) = default;
};

struct Base {
    virtual ~Base() = default;
    int baseValue = 5;
};

// Has a member for each kind of value the tests exercise: every integer width, floats, text, an
// enumeration, containers, nested and shared objects, and handles. A new kind needs a member here
// and a line in Reflect().
struct Record : Base {
    bool flag = false;
    std::int8_t small = 0;
    std::uint8_t ubyte = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float ratio = 0.5f;
    double precise = 0;
    std::string text;
    Shape shape = Shape::Circle;
    Vector3 position;
    std::vector<int> numbers;
    std::map<std::string, float> weights;
    std::vector<std::uint8_t> blob;
    Inner inner;
    // Cloned but not saved: the copy points at the same Inner.
    std::shared_ptr<Inner> shared;
    ThingRef target;
    std::vector<ThingRef> targets;
    int transientValue = 0;
    // Being const, it is reflected as read-only. It also removes Record's assignment operator, so
    // records are filled field by field.
    const int constant = 9;

    int Doubled() const { return i32 * 2; }
    // Integer halving loses the odd bit: setting 7 stores 3, which reads back as 6.
    void SetDoubled(int v) { i32 = v / 2; }

    static void Reflect(ClassBuilder<Record>& c) {
        c.Base<Base>();
        c.Field("flag", &Record::flag);
        c.Field("small", &Record::small);
        c.Field("ubyte", &Record::ubyte);
        c.Field("i16", &Record::i16);
        c.Field("u16", &Record::u16);
        c.Field("i32", &Record::i32);
        c.Field("u32", &Record::u32);
        c.Field("i64", &Record::i64);
        c.Field("u64", &Record::u64);
        c.Field("ratio", &Record::ratio);
        c.Field("precise", &Record::precise);
        c.Field("text", &Record::text);
        c.Field("shape", &Record::shape);
        c.Field("position", &Record::position);
        c.Field("numbers", &Record::numbers);
        c.Field("weights", &Record::weights);
        c.Field("blob", &Record::blob);
        c.Field("inner", &Record::inner);
        c.Field("shared", &Record::shared);
        c.Field("target", &Record::target);
        c.Field("targets", &Record::targets);
        // Script usage alone keeps this field out of both saved JSON and clones.
        c.Field("transientValue", &Record::transientValue, kUsageScript);
        c.Field("constant", &Record::constant);
        c.Property("doubled", &Record::Doubled, &Record::SetDoubled);
    }
};

// Runs before each test in the same process, so repeating a registration has to be harmless. The
// types Record refers to are registered ahead of it.
void RegisterTypes() {
    RegisterMathTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<Shape>("Shape").Value("Circle", Shape::Circle).Value("Square", Shape::Square);
    r.Register<Thing>("Thing", [](ClassBuilder<Thing>& c) {
        // The two callbacks are the two directions: resolve turns a handle into a pointer or null,
        // and handleOf reads the handle back from an object.
        ObjectHandleTraits traits;
        traits.resolve = &ThingWorld::Resolve;
        traits.handleOf = [](const void* p) { return static_cast<const Thing*>(p)->handle; };
        c.Handles(traits);
        c.Field("name", &Thing::name);
    });
    r.Register<Inner>("Inner", [](ClassBuilder<Inner>& c) {
        c.ValueType();
        c.Field("level", &Inner::level);
        c.Field("tag", &Inner::tag);
    });
    r.Register<Base>("RecordBase", [](ClassBuilder<Base>& c) { c.Field("baseValue", &Base::baseValue); });
    // No builder function is passed here; the description comes from Record::Reflect.
    r.Register<Record>("Record");
}

class ReflectTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        cls = ClassRegistry::Instance().FindClass("Record");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use cls
        // without checking it.
        ASSERT_NE(cls, nullptr);
    }
    const ClassInfo* cls = nullptr;
};

// Names "Thing:<index>" in files; only ids the world knows decode.
class ThingCodec : public JsonObjectCodec {
public:
    // Only the index is written; the generation is taken from the live slot when decoding.
    json Encode(const ClassInfo&, ObjectHandle h) const override {
        return "Thing:" + std::to_string(h.index);
    }
    // On failure it fills error and leaves out unwritten, so the caller's field can keep its
    // value. A value that is not a string becomes empty text and fails the prefix check.
    bool Decode(const json& j, const ClassInfo&, ObjectHandle& out, std::string& error) const override {
        const std::string s = j.is_string() ? j.get<std::string>() : "";
        if (s.rfind("Thing:", 0) != 0) {
            error = "not a thing reference";
            return false;
        }
        const auto index = static_cast<std::uint32_t>(std::stoul(s.substr(6)));
        if (index >= ThingWorld::slots.size() || !ThingWorld::slots[index]) {
            error = "no such thing";
            return false;
        }
        out = ThingWorld::slots[index]->handle;
        return true;
    }
};

TEST_F(ReflectTest, DescribesMembersThroughTheBaseChainWithUsageDefaults) {
    EXPECT_EQ(cls->base(), ClassRegistry::Instance().FindClass("RecordBase"));
    EXPECT_EQ(ClassRegistry::Instance().Register<Record>("Record"), cls) << "registering again is harmless";
    const PropertyInfo* baseValue = cls->FindProperty("baseValue");
    ASSERT_NE(baseValue, nullptr);
    // The property is found through Record but still belongs to the class that declared it.
    EXPECT_EQ(baseValue->owner->name(), "RecordBase");
    EXPECT_TRUE(cls->FindProperty("constant")->readOnly);
    EXPECT_FALSE(cls->FindProperty("doubled")->Has(kUsageSave)) << "properties are script-only by default";
    EXPECT_FALSE(cls->FindProperty("shared")->Has(kUsageSave)) << "shared objects are not saved";

    std::vector<std::string> saved;
    for (const PropertyInfo* p : cls->CollectProperties(kUsageSave)) saved.push_back(p->name);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front(), "baseValue") << "bases first";
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "transientValue"), 0);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "doubled"), 0);
}

TEST_F(ReflectTest, GenericFieldAccessThroughVariants) {
    Record r;
    r.i32 = 21;
    auto doubled = GetField(*cls, &r, "doubled");
    ASSERT_TRUE(doubled);
    ASSERT_NE(doubled->Get<int>(), nullptr);
    EXPECT_EQ(*doubled->Get<int>(), 42);
    // No conversion takes place: an int asked for as a float gives null rather than 42.0.
    EXPECT_EQ(doubled->Get<float>(), nullptr) << "typed access checks the type";

    EXPECT_TRUE(SetField(*cls, &r, "text", Variant::From(std::string("hello"))));
    EXPECT_EQ(r.text, "hello");
    // The field lives in the base part of the record, so access through the derived class must
    // reach the right subobject.
    EXPECT_TRUE(SetField(*cls, &r, "baseValue", Variant::From(77)));
    EXPECT_EQ(r.baseValue, 77);
    EXPECT_FALSE(SetField(*cls, &r, "text", Variant::From(3))) << "type mismatch";
    EXPECT_FALSE(SetField(*cls, &r, "constant", Variant::From(1))) << "read-only";
    EXPECT_FALSE(SetField(*cls, &r, "missing", Variant::From(1)));
    EXPECT_FALSE(GetField(*cls, &r, "missing"));

    // A vector has heap storage of its own, so this checks that copying duplicates it and that
    // moving hands it over and leaves the source empty.
    Variant big = Variant::From(std::vector<int>(100, 7));
    Variant copy = big;
    Variant moved = std::move(big);
    EXPECT_EQ(copy.Get<std::vector<int>>()->size(), 100u);
    EXPECT_EQ(moved.Get<std::vector<int>>()->at(99), 7);
    EXPECT_TRUE(big.empty());
}

TEST_F(ReflectTest, JsonRoundTripOfEverySavedKind) {
    Thing* a = ThingWorld::Make("a");
    Thing* b = ThingWorld::Make("b");
    Record r;
    r.flag = true;
    // The integers sit at the ends of their types, where a sign or width error shows. The largest
    // 64-bit value, for one, has no exact double.
    r.small = -128;
    r.ubyte = 255;
    r.i16 = -32768;
    r.u16 = 65535;
    r.i32 = std::numeric_limits<std::int32_t>::min();
    r.u32 = std::numeric_limits<std::uint32_t>::max();
    r.i64 = std::numeric_limits<std::int64_t>::min();
    r.u64 = std::numeric_limits<std::uint64_t>::max();
    // Widened to double, this value would print as 0.10000000149011612; written as a float it is
    // just 0.1.
    r.ratio = 0.1f;
    r.precise = 1.0 / 3.0;
    r.text = "ünïcode \"quoted\"";
    r.shape = Shape::Square;
    r.position = {1.5f, -2, 3};
    r.numbers = {1, 2, 3};
    r.weights = {{"x", 0.25f}, {"y", 2}};
    r.blob = {0, 1, 2, 254, 255};
    r.inner = {7, "deep"};
    r.target = {a->handle};
    // Listed in the opposite order to their creation, so the check on targets also covers element
    // order.
    r.targets = {{b->handle}, {a->handle}};
    r.transientValue = 99;

    ThingCodec codec;
    const json j = ObjectToJson(*cls, &r, kUsageSave, &codec);
    EXPECT_EQ(j["ratio"].dump(), "0.1") << "floats are written in their shortest form";
    EXPECT_EQ(j["shape"], 3);
    // Bytes are written as base64: 0, 1, 2 become AAEC, and 254, 255 become /v8 with one padding
    // sign.
    EXPECT_EQ(j["blob"], "AAEC/v8=");
    EXPECT_EQ(j["position"], (json{{"x", 1.5}, {"y", -2.0}, {"z", 3.0}}));
    EXPECT_EQ(j["target"], "Thing:" + std::to_string(a->handle.index));
    EXPECT_FALSE(j.contains("transientValue"));
    EXPECT_FALSE(j.contains("constant")) << "read-only fields cannot be restored, so they are not saved";

    Record back;
    std::string error;
    // Going through dump and parse tests the text itself, where numbers could lose digits, and not
    // just the tree in memory.
    ASSERT_TRUE(ObjectFromJson(*cls, &back, json::parse(j.dump()), error, &codec)) << error;
    // Encoding again compares every saved field at once. The direct comparisons after it are
    // needed because a loss on the way out would look the same in both trees.
    EXPECT_EQ(ObjectToJson(*cls, &back, kUsageSave, &codec), j);
    EXPECT_EQ(back.u64, r.u64);
    EXPECT_EQ(back.i64, r.i64);
    EXPECT_EQ(back.ratio, 0.1f);
    EXPECT_EQ(back.blob, r.blob);
    EXPECT_EQ(back.inner, r.inner);
    EXPECT_EQ(back.targets, r.targets);
    EXPECT_EQ(back.transientValue, 0);
}

TEST_F(ReflectTest, JsonReadErrorsNameTheFieldAndLeaveItUntouched) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each message starts with class and field, and an array element adds its index, as in [1].
    // Some values sit just past a limit: 128 is one above the int8 maximum, and 3.5e38 is slightly
    // above the largest float, about 3.4028e38.
    const Case cases[] = {
        {R"({"small": 128})", "Record.small: number out of range for int8"},
        {R"({"ubyte": -1})", "Record.ubyte: number out of range for uint8"},
        {R"({"i32": 1.5})", "Record.i32: number has no integer representation"},
        {R"({"ratio": 3.5e38})", "Record.ratio: number out of the range of a float"},
        {R"({"text": 5})", "Record.text: string expected, got number"},
        {R"({"flag": 1})", "Record.flag: boolean expected, got number"},
        {R"({"numbers": [1, "x"]})", "Record.numbers: [1]: number expected, got string"},
        {R"({"shape": "Hexagon"})", "Record.shape: unknown enumeration member 'Hexagon'"},
        {R"({"blob": "%%%"})", "Record.blob: base64 string expected"},
        {R"({"position": [1, 2]})", "Record.position: Vector3: object expected, got array"},
        {R"({"target": "Thing:999999"})", "Record.target: no such thing"},
    };
    ThingCodec codec;
    for (const Case& c : cases) {
        Record r;
        // Set to non-default values, so a failed read that reset a field would be noticed.
        r.small = 4;
        r.text = "kept";
        std::string error;
        EXPECT_FALSE(ObjectFromJson(*cls, &r, json::parse(c.json), error, &codec)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
        EXPECT_EQ(r.small, 4);
        EXPECT_EQ(r.text, "kept");
    }
    Record r;
    std::string error;
    // Needs no codec because the text holds no references. The unknown key is skipped without an
    // error.
    EXPECT_TRUE(
        ObjectFromJson(*cls, &r, json::parse(R"({"shape": "Square", "unknown": 1, "i32": 4.0})"), error));
    EXPECT_EQ(r.shape, Shape::Square) << "enumerations also read by member name";
    EXPECT_EQ(r.i32, 4) << "an integral float is an integer";
    // Taken as a double, this text is slightly larger than the largest float, so the range check
    // must let through values that round to it.
    ASSERT_TRUE(ObjectFromJson(*cls, &r, json::parse(R"({"ratio": 3.4028235e38})"), error)) << error;
    EXPECT_EQ(r.ratio, std::numeric_limits<float>::max()) << "the largest float as written reads back";
}

TEST_F(ReflectTest, JsonSkipsValuesEqualToTheDefaults) {
    Record defaults;
    Record r;
    r.text = "changed";
    r.position = {0, 1, 0};
    // A field is compared as a whole: only y differs in position, yet x and z are written with it.
    // Equal references are skipped as well, so no codec is needed.
    const json j = ObjectToJson(*cls, &r, kUsageSave, nullptr, &defaults);
    EXPECT_EQ(j, (json{{"text", "changed"}, {"position", {{"x", 0.0}, {"y", 1.0}, {"z", 0.0}}}}));
}

TEST_F(ReflectTest, CloningCopiesClonedFieldsAndRepointsReferences) {
    Thing* original = ThingWorld::Make("original");
    Thing* outside = ThingWorld::Make("outside");
    Thing* copy = ThingWorld::Make("copy");
    // Maps the one handle that was copied and returns any other unchanged, as a clone of an object
    // tree would need.
    struct Remap : ObjectRemap {
        ObjectHandle from, to;
        ObjectHandle Map(ObjectHandle h) const override { return h == from ? to : h; }
    } remap;
    remap.from = original->handle;
    remap.to = copy->handle;

    Record src;
    src.text = "cloned";
    src.baseValue = 11;
    src.numbers = {4, 5};
    src.transientValue = 3;
    // The clone must hold this same pointer; an equal but separate Inner would fail the comparison
    // below.
    src.shared = std::make_shared<Inner>(Inner{2, "s"});
    src.target = {original->handle};
    // One reference inside the copied set and one outside it, so the remap is tested for each
    // element of a list.
    src.targets = {{original->handle}, {outside->handle}};
    src.i32 = 10;

    Record dst;
    // Copies field by field through the class description, including the base's fields; dst keeps
    // its own value wherever a field is not cloned.
    CopyClonedFields(*cls, &dst, &src, &remap);
    EXPECT_EQ(dst.text, "cloned");
    EXPECT_EQ(dst.baseValue, 11);
    EXPECT_EQ(dst.numbers, src.numbers);
    EXPECT_EQ(dst.transientValue, 0) << "script-only fields are not cloned";
    EXPECT_EQ(dst.shared, src.shared) << "shared objects are shared by the copy";
    EXPECT_EQ(dst.target.handle, copy->handle) << "references inside the copied tree are re-pointed";
    EXPECT_EQ(dst.targets[0].handle, copy->handle);
    EXPECT_EQ(dst.targets[1].handle, outside->handle) << "references outside the tree stay";
    EXPECT_EQ(dst.i32, 10);
}

}  // namespace
}  // namespace tessary
