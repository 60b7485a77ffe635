/*
 * Builds scene objects from JSON in phases, so that references may point forward in the file.
 * AddTree creates the objects of one tree and then their components, recording each "id"; it may
 * be called for several trees. Finish then applies transforms and fields, when the ids of all
 * trees are known, and activates the held roots together. The nodes keep pointers into the
 * caller's JSON, so that document must stay alive and unchanged until Finish returns. The first
 * failure goes through Fail, which stores the error and destroys what was created.
 */
#include "platform/serial/ObjectTreeReader.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/reflect/FieldAccess.h"
#include "platform/reflect/JsonFields.h"
#include "platform/reflect/Variant.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/scene/World.h"
#include "platform/serial/SerialTypes.h"
#include "platform/serial/ValueChecks.h"

namespace tessary::serial {

using nlohmann::json;

namespace {

// Null means the key is absent. A key that is present with a JSON null still returns a pointer, so
// "active": null is reported as a wrong type and does not fall back to the default.
const json* Find(const json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The first key of `object` not in `allowed`, or null.
const std::string* UnknownKey(const json& object, std::initializer_list<std::string_view> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) return &it.key();
    }
    return nullptr;
}

// Gives texts such as "'active': boolean expected, got string".
std::string Expected(std::string_view key, std::string_view what, const json& got) {
    return Format("'{0}': {1} expected, got {2}", key, what, got.type_name());
}

}  // namespace

// What CreateNode leaves behind for the later phases: the object, its JSON entry and its path for
// error messages.
struct ObjectTreeReader::Node {
    const nlohmann::json* entry = nullptr;
    // A handle, because the object can be destroyed before Finish gets to it.
    Handle<SceneObject> object;
    std::string path;
    // Each added component with the entry its fields are read from, in file order.
    std::vector<std::pair<const nlohmann::json*, Handle<Component>>> components;
};

// {"ref": id} <-> the objects and components of this file.
class ObjectTreeReader::Codec final : public JsonObjectCodec {
public:
    // Holds the map by reference, so ids registered after construction are visible when Decode
    // runs.
    explicit Codec(const std::map<std::int64_t, Object*>& ids) : ids_(ids) {}

    json Encode(const ClassInfo&, ObjectHandle) const override { return nullptr; }

    bool Decode(const json& j, const ClassInfo& expected, ObjectHandle& out,
                std::string& error) const override {
        // Exactly one key is required, so {"ref": 3, "name": "x"} is refused and its extra key is
        // not ignored.
        const json* ref = j.is_object() && j.size() == 1 ? Find(j, "ref") : nullptr;
        if (!ref || !ref->is_number_integer()) {
            error = Format("a reference {{\"ref\": id}} to a {0} expected, got {1}", expected.name(),
                           j.is_object() ? std::string("another object") : std::string(j.type_name()));
            return false;
        }
        const std::int64_t id = ref->get<std::int64_t>();
        auto it = ids_.find(id);
        if (it == ids_.end()) {
            error = Format("no object or component has id {0}", id);
            return false;
        }
        const ClassInfo* actual = ReflectedClassOf(*it->second);
        // A subclass of the expected type is accepted. A class without reflection cannot be
        // checked and is refused like a mismatch.
        if (!actual || !actual->IsA(expected)) {
            error = Format("id {0} is a {1}, not a {2}", id, it->second->TypeName(), expected.name());
            return false;
        }
        out = ToObjectHandle(it->second->objectId());
        return true;
    }

private:
    const std::map<std::int64_t, Object*>& ids_;
};

// Registers the serial classes before any field is read.
ObjectTreeReader::ObjectTreeReader(World& world, std::string fileName, const LoadOptions& options)
    : world_(world),
      fileName_(std::move(fileName)),
      options_(options),
      codec_(std::make_unique<Codec>(ids_)) {
    RegisterSerialClasses();
    // The default resolver is taken once, here; installing another later does not affect this
    // reader.
    if (!options_.assets) options_.assets = DefaultAssetResolver();
}

// Defined in this file because destroying the nodes and the codec needs their complete types.
ObjectTreeReader::~ObjectTreeReader() = default;

// Records the first error only, and returns false so that callers can write `return Fail(...)`.
// After it returns, the created objects and the nodes are gone, so a caller must unwind without
// touching them.
bool ObjectTreeReader::Fail(const std::string& where, const std::string& message) {
    if (!failed_) {
        failed_ = true;
        // The text is built before DestroyCreated runs, because `where` may refer to the path
        // inside a Node that the cleanup frees.
        error_ = where.empty() ? Format("{0}: {1}", fileName_, message)
                               : Format("{0}: {1}: {2}", fileName_, where, message);
        DestroyCreated();
    }
    return false;
}

void ObjectTreeReader::DestroyCreated() {
    // Works on a copy of handles: destroying one root may run code that destroys another, and
    // TryGet then gives null for it.
    const std::vector<Handle<SceneObject>> created(roots_.begin(), roots_.end());
    for (const auto& handle : created) {
        if (SceneObject* object = handle.TryGet()) world_.DestroyImmediate(object);
    }
    nodes_.clear();
    roots_.clear();
    heldRoots_.clear();
    ids_.clear();
}

// Records the optional "id" of an object, transform or component. They share one number space, so
// an object and a component that both use 5 clash. A missing id is fine; nothing in the file can
// then refer to that item.
bool ObjectTreeReader::RegisterId(const json& holder, Object& object, const std::string& where) {
    const json* id = Find(holder, "id");
    if (!id) return true;
    if (!id->is_number_integer()) return Fail(where, Expected("id", "integer", *id));
    // emplace does not overwrite, so the first holder stays registered and the second one is the
    // error.
    if (!ids_.emplace(id->get<std::int64_t>(), &object).second)
        return Fail(where, Format("id {0} is used twice", id->get<std::int64_t>()));
    return true;
}

// Creates one tree under `parent`, or as a root when it is null. Fields stay unset until Finish.
bool ObjectTreeReader::AddTree(const json& node, Transform* parent) {
    if (failed_) return false;
    // Earlier trees have their components already, so the second pass starts at the first node of
    // this one.
    const std::size_t first = nodes_.size();
    if (!CreateNode(node, parent, "", roots_.size(), 0)) return false;
    for (std::size_t i = first; i < nodes_.size(); ++i) {
        if (!AddComponents(*nodes_[i])) return false;
    }
    return true;
}

// Creates the object for `node` and then its children, depth first, so a parent stands before its
// children in `nodes_`. The members handled here are checked before the object is created;
// component entries and field values are checked in later phases. Returns null after Fail.
SceneObject* ObjectTreeReader::CreateNode(const json& node, Transform* parent, const std::string& parentPath,
                                          std::size_t index, int depth) {
    // Used until the name is known, giving "root 0" or "/Canvas: children[2]".
    const std::string label =
        parentPath.empty() ? Format("root {0}", index) : Format("{0}: children[{1}]", parentPath, index);
    if (!node.is_object()) {
        Fail(label, Format("object expected, got {0}", node.type_name()));
        return nullptr;
    }
    // An empty parent path identifies a root. A child never has one, since each path built below
    // starts with a slash.
    std::string name = parentPath.empty() ? defaultRootName_ : "New Game Object";
    if (const json* n = Find(node, "name")) {
        if (!n->is_string()) {
            Fail(label, Expected("name", "string", *n));
            return nullptr;
        }
        name = n->get<std::string>();
    }
    const std::string where = parentPath + "/" + name;
    // Roots have depth 0, so exactly kMaxChildDepth levels below them are allowed. The check also
    // bounds this recursion.
    if (depth > kMaxChildDepth) {
        Fail(where, Format("more than {0} levels of children", kMaxChildDepth));
        return nullptr;
    }
    if (const std::string* key = UnknownKey(
            node, {"name", "id", "tag", "layer", "active", "transform", "components", "children"})) {
        Fail(where, Format("unknown key '{0}'", *key));
        return nullptr;
    }

    bool active = true;
    if (const json* a = Find(node, "active")) {
        if (!a->is_boolean()) {
            Fail(where, Expected("active", "boolean", *a));
            return nullptr;
        }
        active = a->get<bool>();
    }
    std::string tag(TagRegistry::kUntagged);
    if (const json* t = Find(node, "tag")) {
        if (!t->is_string()) {
            Fail(where, Expected("tag", "string", *t));
            return nullptr;
        }
        tag = t->get<std::string>();
        if (!TagRegistry::IsDefined(tag)) {
            Fail(where, Format("tag '{0}' is not defined", tag));
            return nullptr;
        }
    }
    // A layer is given by number or by name; both end as an index, and a negative lookup result
    // means the name is unknown.
    int layer = 0;
    if (const json* l = Find(node, "layer")) {
        if (l->is_number_integer()) {
            const std::int64_t value = l->get<std::int64_t>();
            if (value < 0 || value >= LayerRegistry::kLayerCount) {
                Fail(where, Format("layer {0} is outside 0..31", value));
                return nullptr;
            }
            layer = static_cast<int>(value);
        } else if (l->is_string()) {
            layer = LayerRegistry::NameToLayer(l->get<std::string>());
            if (layer < 0) {
                Fail(where, Format("unknown layer '{0}'", l->get<std::string>()));
                return nullptr;
            }
        } else {
            Fail(where, Expected("layer", "layer number or name", *l));
            return nullptr;
        }
    }
    // The plain Transform is used unless the file names another type. The type has to be settled
    // now because CreateObject takes it.
    const ComponentType* transformType = &Transform::StaticType();
    const json* transform = Find(node, "transform");
    if (transform) {
        if (!transform->is_object()) {
            Fail(where, Expected("transform", "object", *transform));
            return nullptr;
        }
        if (const std::string* key = UnknownKey(*transform, {"type", "id", "localPosition", "localRotation",
                                                             "localEulerAngles", "localScale", "fields"})) {
            Fail(where, Format("transform: unknown key '{0}'", *key));
            return nullptr;
        }
        if (const json* type = Find(*transform, "type")) {
            if (!type->is_string()) {
                Fail(where, "transform: " + Expected("type", "string", *type));
                return nullptr;
            }
            const std::string typeName = type->get<std::string>();
            transformType = ComponentTypeRegistry::Instance().Find(typeName);
            if (!transformType) {
                Fail(where, Format("transform: unknown type '{0}'", typeName));
                return nullptr;
            }
            if (!transformType->IsTransform() || !transformType->CanCreate()) {
                Fail(where, Format("transform: '{0}' is not a creatable Transform type", typeName));
                return nullptr;
            }
        }
    }
    const json* children = Find(node, "children");
    if (children && !children->is_array()) {
        Fail(where, Expected("children", "array", *children));
        return nullptr;
    }
    if (const json* components = Find(node, "components"); components && !components->is_array()) {
        Fail(where, Expected("components", "array", *components));
        return nullptr;
    }

    SceneObject* object = world_.CreateObject(name, *transformType, parent);
    if (!object) {
        Fail(where, "the object could not be created");
        return nullptr;
    }
    auto record = std::make_unique<Node>();
    // Points into the caller's document and is not a copy.
    record->entry = &node;
    record->object = object;
    record->path = where;
    nodes_.push_back(std::move(record));
    // Depth 0 is the top of an added tree, even when it was given a parent. DestroyCreated starts
    // from this list.
    if (depth == 0) roots_.push_back(object);
    // With a parent the object takes its own flag at once. Without one, the wanted flag waits in
    // `heldRoots_` until Finish.
    if (parent) {
        object->SetActive(active);
    } else {
        // Held inactive until every field of the file is set.
        object->SetActive(false);
        heldRoots_.emplace_back(object, active);
    }
    object->SetTag(tag);
    object->SetLayer(layer);
    if (!RegisterId(node, *object, where)) return nullptr;
    // The transform has an id of its own, so a reference can name it separately from its object.
    if (transform && !RegisterId(*transform, *object->transform(), where + ": transform")) return nullptr;

    if (children) {
        for (std::size_t i = 0; i < children->size(); ++i) {
            // A failing child has already triggered the cleanup of the whole load, so `object`
            // must not be used on this way out.
            if (!CreateNode((*children)[i], object->transform(), where, i, depth + 1)) return nullptr;
        }
    }
    return object;
}

// Adds the components of one node in file order and registers their ids. Each entry is checked
// before its component is added. Field values are left to ApplyComponent, since they may refer to
// components that do not exist yet.
bool ObjectTreeReader::AddComponents(Node& node) {
    const json* components = Find(*node.entry, "components");
    if (!components) return true;
    SceneObject* object = node.object.Get();
    for (std::size_t i = 0; i < components->size(); ++i) {
        const json& entry = (*components)[i];
        const std::string label = Format("components[{0}]", i);
        if (!entry.is_object())
            return Fail(node.path, Format("{0}: object expected, got {1}", label, entry.type_name()));
        const json* type = Find(entry, "type");
        if (!type || !type->is_string())
            return Fail(node.path, Format("{0}: 'type': component type name expected", label));
        const std::string typeName = type->get<std::string>();
        const std::string where = Format("{0}: component '{1}'", node.path, typeName);
        if (const std::string* key = UnknownKey(entry, {"type", "id", "enabled", "fields"}))
            return Fail(where, Format("unknown key '{0}'", *key));
        const ComponentType* componentType = ComponentTypeRegistry::Instance().Find(typeName);
        if (!componentType) return Fail(node.path, Format("unknown component type '{0}'", typeName));
        // The transform was chosen in CreateNode, so a second one is refused here.
        if (componentType->IsTransform())
            return Fail(where, "a transform type belongs in \"transform\", not in \"components\"");
        if (!componentType->CanCreate()) return Fail(where, "the type cannot be created (abstract)");
        const json* enabled = Find(entry, "enabled");
        if (enabled && !enabled->is_boolean()) return Fail(where, Expected("enabled", "boolean", *enabled));
        if (enabled && !componentType->IsBehaviour())
            return Fail(where, "'enabled' applies to behaviours only");
        if (const json* fields = Find(entry, "fields"); fields && !fields->is_object())
            return Fail(where, Expected("fields", "object", *fields));

        Component* component = object->AddComponent(*componentType);
        if (!component) return Fail(where, "the component could not be added");
        // The cast is valid because "enabled" was refused above for types that are not behaviours.
        if (enabled) static_cast<Behaviour*>(component)->SetEnabled(enabled->get<bool>());
        if (!RegisterId(entry, *component, where)) return false;
        node.components.emplace_back(&entry, component);
    }
    return true;
}

// Call once, after the last AddTree. Nodes are filled in creation order, each transform before
// that object's components. False means that the load failed and its objects were destroyed.
bool ObjectTreeReader::Finish() {
    if (failed_) return false;
    for (const auto& node : nodes_) {
        // Adding components or setting fields can run code that destroys objects, so each handle
        // is tested before use.
        if (!node->object) return Fail(node->path, "the object was destroyed while loading");
        if (!ApplyTransform(*node)) return false;
        for (const auto& [entry, handle] : node->components) {
            Component* component = handle.TryGet();
            if (!component) return Fail(node->path, "a component was destroyed while loading");
            if (!ApplyComponent(*node, *entry, *component)) return false;
        }
    }
    // Activation runs Awake/OnEnable, which may destroy anything: keep handles only.
    std::vector<Handle<SceneObject>> roots(roots_.begin(), roots_.end());
    std::vector<std::pair<Handle<SceneObject>, bool>> held(heldRoots_.begin(), heldRoots_.end());
    heldRoots_.clear();
    // The JSON pointers are dropped here; nothing below reads the document.
    nodes_.clear();
    // All roots appear together: an Awake sees every object of the file.
    std::vector<std::pair<SceneObject*, bool>> activation;
    for (const auto& [root, active] : held) {
        // Roots that no longer exist are left out. Each remaining one is paired with the flag from
        // the file, so a root saved as inactive stays inactive.
        if (SceneObject* object = root.TryGet()) activation.emplace_back(object, active);
    }
    world_.SetActiveTogether(activation);
    // Rebuilt from the handles, so that it lists only the roots that survived activation.
    roots_.clear();
    for (const auto& root : roots) {
        if (SceneObject* object = root.TryGet()) roots_.push_back(object);
    }
    return true;
}

// Applies the saved transform values. Everything is read into locals first, so a malformed vector
// is reported before the transform is changed.
bool ObjectTreeReader::ApplyTransform(Node& node) {
    const json* transform = Find(*node.entry, "transform");
    if (!transform) return true;
    Transform& t = *node.object->transform();
    const std::string where = node.path + ": transform";
    // Reads one optional key into `out`. An absent key succeeds and leaves `out` alone, so the
    // current values loaded below act as defaults.
    auto read = [&](std::string_view key, const TypeDesc& type, void* out) {
        const json* value = Find(*transform, key);
        if (!value) return true;
        std::string error;
        if (!CheckSavedKeys(type, *value, error) || !ValueFromJson(type, *value, out, error, codec_.get()))
            return Fail(where, Format("'{0}': {1}", key, error));
        return true;
    };
    Vector3 position = t.localPosition();
    Quaternion rotation = t.localRotation();
    Vector3 euler;
    Vector3 scale = t.localScale();
    // Both keys describe the same rotation, and accepting both would make one silently win.
    if (Find(*transform, "localRotation") && Find(*transform, "localEulerAngles"))
        return Fail(where, "give either 'localRotation' or 'localEulerAngles', not both");
    if (!read("localPosition", TypeOf<Vector3>(), &position) ||
        !read("localRotation", TypeOf<Quaternion>(), &rotation) ||
        !read("localEulerAngles", TypeOf<Vector3>(), &euler) ||
        !read("localScale", TypeOf<Vector3>(), &scale)) {
        return false;
    }
    // The angles replace the starting rotation only when the key is present; otherwise the zero
    // `euler` would reset it.
    if (Find(*transform, "localEulerAngles")) rotation = Quaternion::Euler(euler);
    // The fields first: a transform that derives its position from them (a layout rectangle from its
    // anchors) then takes the file's local position as the final one, as the writer wrote it.
    if (const json* fields = Find(*transform, "fields")) {
        if (!fields->is_object()) return Fail(where, Expected("fields", "object", *fields));
        if (!ApplyFields(where, t, *fields)) return false;
    }
    // Without the key, `position` holds the value from before the fields were applied, and setting
    // it would undo a position derived from them.
    if (Find(*transform, "localPosition")) t.SetLocalPosition(position);
    t.SetLocalRotation(rotation);
    t.SetLocalScale(scale);
    return true;
}

bool ObjectTreeReader::ApplyComponent(Node& node, const json& entry, Component& component) {
    const json* fields = Find(entry, "fields");
    if (!fields) return true;
    return ApplyFields(Format("{0}: component '{1}'", node.path, component.Type().name()), component,
                       *fields);
}

// Sets the saved properties named in `fields` on `target`. All names are checked before the first
// value is set, so an unknown name is reported without running any setter.
bool ObjectTreeReader::ApplyFields(const std::string& where, Object& target, const json& fields) {
    // Returning first lets "fields": {} pass for a type that has no reflection.
    if (fields.empty()) return true;
    const ClassInfo* cls = ReflectedClassOf(target);
    void* self = cls ? ReflectedInstance(*cls, target) : nullptr;
    if (!self)
        return Fail(where,
                    Format("unknown field '{0}' (the type has no reflected fields)", fields.begin().key()));
    // Only properties that are saved count as known, so a reflected one outside this list is
    // reported as unknown too.
    const std::vector<const PropertyInfo*> saved = SavedProperties(*cls);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const bool known = std::any_of(saved.begin(), saved.end(),
                                       [&](const PropertyInfo* p) { return p->name == it.key(); });
        if (!known) return Fail(where, Format("unknown field '{0}'", it.key()));
    }
    // In registration order, so properties whose setters depend on each other apply predictably.
    for (const PropertyInfo* p : saved) {
        const json* value = Find(fields, p->name);
        if (!value) continue;
        std::string error;
        // The order is required: the keys are checked, then the value is stored, and only then can
        // the asset addresses inside it be resolved. The first step that fails supplies `error`,
        // and the rest are skipped.
        if (!CheckSavedKeys(*p->type, *value, error) ||
            !PropertyFromJson(*cls, self, *p, *value, error, codec_.get()) ||
            !ResolveAssetRefs(*cls, self, *p, options_.assets, error)) {
            return Fail(where, Format("field '{0}': {1}", p->name, error));
        }
    }
    return true;
}

}  // namespace tessary::serial
