/*
 * Turns object trees into JSON nodes in two walks over the same functions. Write numbers the
 * objects and their live components in order_, walks the trees once with collecting_ set so that
 * the codec notes which targets are referenced, gives those targets ids, and walks again for the
 * nodes it returns. The codec works on the writer's own state: it reads order_, ids_ and
 * collecting_, and reports errors at currentField_, which WriteFields sets before encoding each
 * property. A failure is latched in failed_ and leaves Write with no nodes to return.
 */
#include "platform/serial/ObjectTreeWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/log/Log.h"
#include "platform/reflect/JsonFields.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/scene/World.h"
#include "platform/serial/SerialTypes.h"
#include "platform/serial/ValueChecks.h"

namespace tessary::serial {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Compares representations, not values: 0.0f and -0.0f differ here (0x00000000 against
// 0x80000000), while == would call them equal. WriteTransform needs this strictness to tell
// whether a rotation comes back from Euler angles unchanged.
bool SameBits(const Quaternion& a, const Quaternion& b) {
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z) &&
           bits(a.w) == bits(b.w);
}

json VectorJson(const Vector3& v) { return ValueToJson(TypeOf<Vector3>(), &v); }

}  // namespace

// Handles -> {"ref": id} (or, in the first pass, a note that the target is referenced).
class ObjectTreeWriter::Codec final : public JsonObjectCodec {
public:
    explicit Codec(ObjectTreeWriter& writer) : writer_(writer) {}

    // A handle that no longer resolves becomes null without an error. The order_ check comes
    // before the collecting_ branch, so a target outside the trees already fails in pass 1. The
    // null returned while collecting is a placeholder, and one target may be noted several times.
    json Encode(const ClassInfo&, ObjectHandle handle) const override {
        const Object* target = ObjectTable::Resolve(ToObjectId(handle));
        if (!target) return nullptr;
        const std::uint64_t key = target->objectId().Packed();
        if (!writer_.order_.count(key)) {
            writer_.Fail(writer_.currentField_, Format("refers to '{0}' (a {1}) outside the saved objects",
                                                       target->name(), target->TypeName()));
            return nullptr;
        }
        if (writer_.collecting_) {
            writer_.referenced_.push_back(key);
            return nullptr;
        }
        // at() counts on pass 1 having noted this key: both passes must encode the same fields, or
        // it throws.
        return json{{"ref", writer_.ids_.at(key)}};
    }

    bool Decode(const json&, const ClassInfo&, ObjectHandle&, std::string& error) const override {
        error = "not readable here";
        return false;
    }

private:
    ObjectTreeWriter& writer_;
};

ObjectTreeWriter::ObjectTreeWriter(std::string fileName)
    : fileName_(std::move(fileName)), codec_(std::make_unique<Codec>(*this)) {
    RegisterSerialClasses();
}

// Defined here because unique_ptr needs the complete Codec and World to delete them, and the
// header only declares both.
ObjectTreeWriter::~ObjectTreeWriter() = default;

void ObjectTreeWriter::Fail(const std::string& where, const std::string& message) {
    if (failed_) return;
    failed_ = true;
    error_ = Format("{0}: {1}: {2}", fileName_, where, message);
}

// Numbers in preorder, each entry taking the map's size before its own insertion: an object gets
// 0, its two components 1 and 2, its first child 3. These numbers decide the order in which ids
// are handed out.
void ObjectTreeWriter::Enumerate(const SceneObject& object) {
    order_.emplace(object.objectId().Packed(), order_.size());
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component* c = object.GetComponentAtIndex(i);
        if (!c->IsDestroyed()) order_.emplace(c->objectId().Packed(), order_.size());
    }
    const Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) Enumerate(*t->GetChild(i)->sceneObject());
}

bool ObjectTreeWriter::Write(const std::vector<const SceneObject*>& roots, std::vector<ordered_json>& out) {
    out.clear();
    // All roots are numbered before the first WriteNode, since a field in one tree may refer to an
    // object in a later one.
    for (const SceneObject* root : roots) {
        if (!root || root->IsDestroyed()) {
            Fail("/", "a destroyed object cannot be saved");
            return false;
        }
        Enumerate(*root);
    }
    // Pass 1: which objects are referenced.
    collecting_ = true;
    // The nodes built here are dropped. What counts is the keys the codec adds to referenced_, and
    // failures, which show up before anything is put in `out`.
    for (const SceneObject* root : roots) WriteNode(*root, "");
    if (failed_) return false;
    // Sorting by tree order makes the ids independent of the order in which fields mention their
    // targets, and brings duplicates together for unique. Targets numbered 5, 2, 5 become 2, 5 and
    // get the ids 1 and 2.
    std::sort(referenced_.begin(), referenced_.end(),
              [&](std::uint64_t a, std::uint64_t b) { return order_.at(a) < order_.at(b); });
    referenced_.erase(std::unique(referenced_.begin(), referenced_.end()), referenced_.end());
    for (std::size_t i = 0; i < referenced_.size(); ++i)
        ids_[referenced_[i]] = static_cast<std::int64_t>(i + 1);

    // Pass 2: the text.
    collecting_ = false;
    for (const SceneObject* root : roots) out.push_back(WriteNode(*root, ""));
    if (failed_) out.clear();
    return !failed_;
}

// Objects that nothing refers to get no "id". During pass 1 ids_ is still empty, so this adds
// nothing then.
bool ObjectTreeWriter::WriteId(ordered_json& out, const Object& object) const {
    auto it = ids_.find(object.objectId().Packed());
    if (it == ids_.end()) return false;
    out["id"] = it->second;
    return true;
}

// Compares the address, not just the name: a different type registered under the same name fails
// too, as the name in the file would lead to that other type.
bool ObjectTreeWriter::CheckTypeName(const ComponentType& type, const std::string& where) {
    if (ComponentTypeRegistry::Instance().Find(type.name()) == &type) return true;
    Fail(where, Format("component type '{0}' is not registered by name, so the file could not be read back",
                       type.name()));
    return false;
}

// Apart from the name, a key is written only when its value differs from the default, so an absent
// key stands for that default. The path grows with the recursion: "" gives "/Main", which gives
// "/Main/UIRoot" for a child.
ordered_json ObjectTreeWriter::WriteNode(const SceneObject& object, const std::string& parentPath) {
    const std::string where = parentPath + "/" + object.name();
    ordered_json node = ordered_json::object();
    node["name"] = object.name();
    WriteId(node, object);
    if (object.tag() != TagRegistry::kUntagged) node["tag"] = object.tag();
    if (object.layer() != 0) node["layer"] = object.layer();
    if (!object.activeSelf()) node["active"] = false;
    if (ordered_json t = WriteTransform(object, where); !t.empty()) node["transform"] = std::move(t);

    ordered_json components = ordered_json::array();
    // Starts at 1 because the component at index 0 is the transform, which WriteTransform has
    // already handled.
    for (std::size_t i = 1; i < object.componentCount(); ++i) {
        const Component* c = object.GetComponentAtIndex(i);
        if (c->IsDestroyed()) continue;
        components.push_back(
            WriteComponent(*c, c->Type(), Format("{0}: component '{1}'", where, c->Type().name())));
    }
    if (!components.empty()) node["components"] = std::move(components);

    ordered_json children = ordered_json::array();
    const Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i)
        children.push_back(WriteNode(*t->GetChild(i)->sceneObject(), where));
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

ordered_json ObjectTreeWriter::WriteTransform(const SceneObject& object, const std::string& where) {
    const Transform& t = *object.transform();
    const std::string at = where + ": transform";
    ordered_json out = ordered_json::object();
    if (&t.Type() != &Transform::StaticType()) {
        if (!CheckTypeName(t.Type(), at)) return out;
        out["type"] = t.Type().name();
    }
    WriteId(out, t);
    static const json kZero = VectorJson(Vector3::zero());
    static const json kOne = VectorJson(Vector3::one());
    if (json p = VectorJson(t.localPosition()); p != kZero) out["localPosition"] = ordered_json(p);
    const Quaternion q = t.localRotation();
    if (!SameBits(q, Quaternion::identity())) {
        // Euler angles read better; they are written only when they give back the same bits.
        Vector3 euler = q.eulerAngles();
        // Has to come before the comparison below, so that the angles tested are the angles
        // written. Adding 0.0f turns -0.0f into 0.0f and leaves other numbers as they are.
        euler = Vector3(euler.x + 0.0f, euler.y + 0.0f, euler.z + 0.0f);  // -0 reads as 0 in a file
        if (SameBits(Quaternion::Euler(euler), q)) {
            out["localEulerAngles"] = ordered_json(VectorJson(euler));
        } else {
            out["localRotation"] = ordered_json(ValueToJson(TypeOf<Quaternion>(), &q));
        }
    }
    if (json s = VectorJson(t.localScale()); s != kOne) out["localScale"] = ordered_json(s);
    if (ordered_json fields = WriteFields(t, t.Type(), at); !fields.empty())
        out["fields"] = std::move(fields);
    return out;
}

ordered_json ObjectTreeWriter::WriteComponent(const Object& component, const ComponentType& type,
                                              const std::string& where) {
    ordered_json out = ordered_json::object();
    if (!CheckTypeName(type, where)) return out;
    out["type"] = type.name();
    WriteId(out, component);
    // IsBehaviour must be tested first: it is what makes the downcast to Behaviour valid.
    if (type.IsBehaviour() && !static_cast<const Behaviour&>(component).enabled()) out["enabled"] = false;
    if (ordered_json fields = WriteFields(component, type, where); !fields.empty())
        out["fields"] = std::move(fields);
    return out;
}

// Returns an empty object when the target has no reflected class or instance, and the callers then
// leave out "fields". When DefaultsFor gives null there is nothing to compare with, so each saved
// property is written.
ordered_json ObjectTreeWriter::WriteFields(const Object& target, const ComponentType& type,
                                           const std::string& where) {
    ordered_json out = ordered_json::object();
    auto& object = const_cast<Object&>(target);  // reflection reads through non-const pointers
    const ClassInfo* cls = ReflectedClassOf(object);
    void* self = cls ? ReflectedInstance(*cls, object) : nullptr;
    if (!self) return out;
    const Defaults* defaults = DefaultsFor(type);
    for (const PropertyInfo* p : SavedProperties(*cls)) {
        // Set before the encoding because the codec is handed just a handle and has no other way
        // to name the field in an error.
        currentField_ = Format("{0}: field '{1}'", where, p->name);
        json value = PropertyToJson(*cls, self, *p, codec_.get());
        if (failed_) return out;
        if (defaults) {
            auto it = defaults->find(p->name);
            if (it != defaults->end() && it->second == value) continue;
        }
        out[p->name] = ordered_json(value);
    }
    return out;
}

// Builds the default values of a type on first request and keeps them for the writer's lifetime.
// The pointer returned stays valid as more types are added, since the map owns each set through a
// unique_ptr.
const ObjectTreeWriter::Defaults* ObjectTreeWriter::DefaultsFor(const ComponentType& type) {
    auto found = defaults_.find(&type);
    if (found != defaults_.end()) return found->second.get();
    // The slot exists before the checks below, so a type without defaults is remembered as null
    // and not tried again.
    std::unique_ptr<Defaults>& slot = defaults_[&type];
    if (!type.CanCreate()) return nullptr;
    if (!defaultsWorld_) defaultsWorld_ = std::make_unique<World>();
    World& world = *defaultsWorld_;
    // Under an inactive parent nothing is ever awoken.
    SceneObject* holder = world.CreateObject("defaults");
    // Must precede the creation of the instance, which would otherwise be made under a holder that
    // is still active.
    holder->SetActive(false);
    Object* instance = nullptr;
    if (type.IsTransform()) {
        instance = world.CreateObject("default", type, holder->transform())->transform();
    } else {
        instance = world.CreateObject("default", holder->transform())->AddComponent(type);
    }
    const ClassInfo* cls = instance ? ReflectedClassOf(*instance) : nullptr;
    void* self = cls ? ReflectedInstance(*cls, *instance) : nullptr;
    if (!self) return nullptr;
    slot = std::make_unique<Defaults>();
    for (const PropertyInfo* p : SavedProperties(*cls))
        slot->emplace(p->name, PropertyToJson(*cls, self, *p));
    return slot.get();
}

}  // namespace tessary::serial
