/*
 * Puts one component type on an object in an inactive tree, changes its properties, instantiates
 * the tree and returns a line of text for each difference found. Checker::Run drives the steps in
 * a fixed order: read the defaults, generate values with Vary, look for values that fell back,
 * instantiate, compare with Same. An Address links the two trees: AddressOf takes it from an
 * object of the original and At follows it in the copy. The helpers work on untyped memory, switch
 * on the TypeKind and recurse into fields, list elements and map values.
 */
#pragma once
// CheckClone: Instantiate measured against reflection, for any component type.
//
//   root (inactive: neither the original nor the copy wakes, so only the field copy is seen)
//    ├─ host         the component under test (or, for a transform type, the object's transform)
//    ├─ target0      one object per reference property: the object, or a component of the
//    └─ ...          referenced class, that the property is pointed at
//
// Every writable property marked for cloning or saving gets a value different from its default,
// made from its type: bools flipped, numbers changed, another enum value, texts, value types
// field by field, fresh shared objects, references into the tree. The root is then instantiated and
// the copy compared property by property through reflection; references must point at the copy of
// the object the original points at. A property that no generated value changes, or that a later
// setting puts back to its default, is reported too: the check could not see whether it is copied.
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/FieldAccess.h"
#include "platform/reflect/Variant.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"

namespace tessary::testing {

// Instances of shared classes reflection cannot make (no default constructor), by class name. The
// pointer must point at an instance of exactly that class.
using SharedMakers = std::map<std::string, std::function<std::shared_ptr<void>()>, std::less<>>;

namespace clone_check {

// Where an object sits in a tree: child indices from the root, and the component index (-1: the
// object itself).
struct Address {
    // Empty for the root itself; {2, 1} is the second child of the root's third child.
    std::vector<int> path;
    int component = -1;
};

// Climbs from the object to the root and gives nullopt when the object lies outside that tree, or
// when a component is not found on its own object. The caller reads nullopt as "not part of what
// was copied".
inline std::optional<Address> AddressOf(const SceneObject& root, const Object& object) {
    Address a;
    const SceneObject* o = nullptr;
    if (object.IsComponent()) {
        const auto& c = static_cast<const Component&>(object);
        o = c.sceneObject();
        if (!o) return std::nullopt;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            if (o->GetComponentAtIndex(i) == &c) a.component = static_cast<int>(i);
        }
        if (a.component < 0) return std::nullopt;
    } else {
        o = &static_cast<const SceneObject&>(object);
    }
    // The climb meets the deepest index first, so each one is inserted at the front. For the
    // second child of the root's third child it finds 1, then 2, and the path ends as {2, 1}.
    for (const Transform* t = o->transform(); t != root.transform();) {
        const Transform* parent = t->parent();
        if (!parent) return std::nullopt;  // not below the root
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->GetChild(i) == t) a.path.insert(a.path.begin(), i);
        }
        t = parent;
    }
    return a;
}

// The inverse of AddressOf, usable on another tree of the same shape. An index past the end gives
// null instead of a wrong neighbour, so a copy that lacks a child or component shows up as a
// missing object.
inline const Object* At(const SceneObject& root, const Address& a) {
    const Transform* t = root.transform();
    for (int i : a.path) {
        if (i >= t->childCount()) return nullptr;
        t = t->GetChild(i);
    }
    const SceneObject* o = t->sceneObject();
    if (a.component < 0) return o;
    if (static_cast<std::size_t>(a.component) >= o->componentCount()) return nullptr;
    return o->GetComponentAtIndex(static_cast<std::size_t>(a.component));
}

// Referenced tests this for null before casting and then reports no object.
inline const ClassInfo* ObjectClass() { return ClassRegistry::Of<Object>(); }

// The engine object a Handle or Object value names (null for none or a dead one).
inline const Object* Referenced(const TypeDesc& t, const void* value) {
    if (t.kind == TypeKind::Handle) return ObjectTable::Resolve(ToObjectId(t.handleGet(value)));
    // An Object value stores a pointer to the class the property declares, which need not be the
    // address of its Object base. CastTo adjusts it, so that the results can be compared as Object
    // pointers.
    void* p = *static_cast<void* const*>(value);
    const ClassInfo* cls = t.Class();
    if (!p || !cls || !ObjectClass()) return nullptr;
    return static_cast<const Object*>(cls->CastTo(p, *ObjectClass()));
}

// Every kind without a case is read as 64 unsigned bits, so callers must make sure that the type
// is an integer first.
inline std::int64_t ReadInteger(const TypeDesc& t, const void* v) {
    switch (t.kind) {
        case TypeKind::Int8:
            return *static_cast<const std::int8_t*>(v);
        case TypeKind::Int16:
            return *static_cast<const std::int16_t*>(v);
        case TypeKind::Int32:
            return *static_cast<const std::int32_t*>(v);
        case TypeKind::Int64:
            return *static_cast<const std::int64_t*>(v);
        case TypeKind::UInt8:
            return *static_cast<const std::uint8_t*>(v);
        case TypeKind::UInt16:
            return *static_cast<const std::uint16_t*>(v);
        case TypeKind::UInt32:
            return *static_cast<const std::uint32_t*>(v);
        default:
            // Values above the signed maximum turn negative, 2^64-1 into -1 for instance. Distinct
            // values stay distinct, so comparing the results is still exact.
            return static_cast<std::int64_t>(*static_cast<const std::uint64_t*>(v));
    }
}

// Narrow kinds keep only the low bits: adding 1 to a UInt8 of 255 passes 256 and stores 0, which
// still differs from the old value.
inline void WriteInteger(const TypeDesc& t, void* v, std::int64_t x) {
    switch (t.kind) {
        case TypeKind::Int8:
            *static_cast<std::int8_t*>(v) = static_cast<std::int8_t>(x);
            break;
        case TypeKind::Int16:
            *static_cast<std::int16_t*>(v) = static_cast<std::int16_t>(x);
            break;
        case TypeKind::Int32:
            *static_cast<std::int32_t*>(v) = static_cast<std::int32_t>(x);
            break;
        case TypeKind::Int64:
            *static_cast<std::int64_t*>(v) = x;
            break;
        case TypeKind::UInt8:
            *static_cast<std::uint8_t*>(v) = static_cast<std::uint8_t>(x);
            break;
        case TypeKind::UInt16:
            *static_cast<std::uint16_t*>(v) = static_cast<std::uint16_t>(x);
            break;
        case TypeKind::UInt32:
            *static_cast<std::uint32_t*>(v) = static_cast<std::uint32_t>(x);
            break;
        default:
            *static_cast<std::uint64_t*>(v) = static_cast<std::uint64_t>(x);
            break;
    }
}

inline double ReadReal(const TypeDesc& t, const void* v) {
    // Widening a float to double loses nothing, so an exact comparison of two results is an exact
    // comparison of the stored floats.
    return t.kind == TypeKind::Float ? *static_cast<const float*>(v) : *static_cast<const double*>(v);
}

// The data members of a value class (its description through them), bases first.
inline std::vector<const PropertyInfo*> FieldsOf(const ClassInfo& cls) {
    std::vector<const PropertyInfo*> out = cls.CollectProperties(kUsageDefault);
    // Only real data members are kept, because FieldAt needs an address. Read-only ones are
    // dropped as Vary writes through these addresses, which also means that Same and Describe pass
    // over them.
    std::erase_if(out, [](const PropertyInfo* p) { return !p->isField || p->readOnly || p->isStatic; });
    return out;
}

inline void* FieldAt(const ClassInfo& cls, const PropertyInfo& p, const void* value) {
    // The field may belong to a base class, so the pointer is first moved to the owner's part of
    // the object. The const_cast lets the comparing code share this with Vary, the one user that
    // writes through the result.
    return p.address(p.member, cls.CastTo(const_cast<void*>(value), *p.owner));
}

// Maps an object the original refers to onto the object the copy should refer to.
using Expect = std::function<const Object*(const Object*)>;

// a == b for values of t (exactly: a copy goes through the same setters as the original); references
// compare through `expect` (a's referent mapped) when given, else by identity.
inline bool Same(const TypeDesc& t, const void* a, const void* b, const Expect* expect) {
    switch (t.kind) {
        case TypeKind::Bool:
            return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
        case TypeKind::Float:
        case TypeKind::Double:
            // No tolerance is applied; as usual for floating point, NaN differs even from itself
            // and 0.0 equals -0.0.
            return ReadReal(t, a) == ReadReal(t, b);
        case TypeKind::String:
            return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
        case TypeKind::Enum:
            return t.enumGet(a) == t.enumGet(b);
        case TypeKind::Value: {
            const ClassInfo* cls = t.Class();
            const auto fields = cls ? FieldsOf(*cls) : std::vector<const PropertyInfo*>{};
            // Without fields to walk, the type's own equality decides, and the raw bytes if it has
            // none. Vary refuses such types, so they are compared but not changed.
            if (fields.empty()) return t.equal ? t.equal(a, b) : std::memcmp(a, b, t.size) == 0;
            for (const PropertyInfo* p : fields) {
                // Passing expect on means that a reference nested in a value type is mapped just
                // like a direct one.
                if (!Same(*p->type, FieldAt(*cls, *p, a), FieldAt(*cls, *p, b), expect)) return false;
            }
            return true;
        }
        case TypeKind::Shared:
            // Identity, not content: the copy has to hold the very same shared object as the
            // original, and an equal duplicate counts as a difference.
            return t.sharedGet(a) == t.sharedGet(b);
        case TypeKind::Handle:
        case TypeKind::Object: {
            const Object* x = Referenced(t, a);
            // Only the referent of a is mapped, so with expect given, a must be the original's
            // value and b the copy's. Swapping them would look up objects of the copy in the
            // original tree.
            return (expect ? (*expect)(x) : x) == Referenced(t, b);
        }
        case TypeKind::List: {
            const std::size_t n = t.listSize(a);
            if (n != t.listSize(b)) return false;
            for (std::size_t i = 0; i < n; ++i) {
                if (!Same(*t.element, t.listAt(const_cast<void*>(a), i), t.listAt(const_cast<void*>(b), i),
                          expect))
                    return false;
            }
            return true;
        }
        case TypeKind::Map: {
            if (t.mapSize(a) != t.mapSize(b)) return false;
            // Entries are matched by key, so the order in which either map is visited does not
            // matter. The sizes are already equal, so finding each key of a in b proves that the
            // key sets match. The stored pointers lead into b, which must stay unchanged
            // meanwhile.
            std::map<std::string, const void*> entries;
            t.mapForEach(b, &entries, [](void* c, const std::string& key, const void* value) {
                (*static_cast<std::map<std::string, const void*>*>(c))[key] = value;
            });
            // The callback captures nothing and gets a single context pointer, so all it needs
            // travels in this struct.
            struct Walk {
                const TypeDesc* element;
                std::map<std::string, const void*>* entries;
                const Expect* expect;
                bool same = true;
            } walk{t.element, &entries, expect};
            t.mapForEach(a, &walk, [](void* c, const std::string& key, const void* value) {
                auto* w = static_cast<Walk*>(c);
                auto it = w->entries->find(key);
                // The visit cannot be stopped early, so a false result has to stick. The order of
                // the tests matters too: the iterator is compared with end() before it is
                // dereferenced.
                w->same =
                    w->same && it != w->entries->end() && Same(*w->element, value, it->second, w->expect);
            });
            return walk.same;
        }
        case TypeKind::Bytes: {
            std::size_t n = 0, m = 0;
            const std::uint8_t* x = t.bytesData(a, &n);
            const std::uint8_t* y = t.bytesData(b, &m);
            // The test for zero keeps memcmp from being called with pointers that may be null for
            // empty data.
            return n == m && (n == 0 || std::memcmp(x, y, n) == 0);
        }
        default:
            // A kind that is neither handled above nor an integer counts as different, so it
            // surfaces as a failure and does not pass unnoticed.
            return t.IsInteger() && ReadInteger(t, a) == ReadInteger(t, b);
    }
}

// A short text of a value, for failure messages.
inline std::string Describe(const TypeDesc& t, const void* v) {
    std::ostringstream out;
    switch (t.kind) {
        case TypeKind::Bool:
            out << (*static_cast<const bool*>(v) ? "true" : "false");
            break;
        case TypeKind::Float:
        case TypeKind::Double:
            out << ReadReal(t, v);
            break;
        case TypeKind::String:
            out << '"' << *static_cast<const std::string*>(v) << '"';
            break;
        case TypeKind::Enum: {
            const EnumInfo* e = t.Enum();
            const std::int64_t raw = t.enumGet(v);
            const std::string_view name = e ? e->NameOf(raw) : std::string_view();
            // A value without a registered name is printed as its number.
            out << (name.empty() ? std::to_string(raw) : std::string(name));
            break;
        }
        case TypeKind::Value: {
            const ClassInfo* cls = t.Class();
            out << (cls ? cls->name() : "?") << '(';
            if (cls) {
                // The separator is empty for the first field only, which gives text such as
                // Name(x=1, y=2.5).
                const char* sep = "";
                for (const PropertyInfo* p : FieldsOf(*cls)) {
                    out << sep << p->name << '=' << Describe(*p->type, FieldAt(*cls, *p, v));
                    sep = ", ";
                }
            }
            out << ')';
            break;
        }
        case TypeKind::Shared:
            // The address tells apart two instances of one class, which is what Same compares.
            out << (t.Class() ? t.Class()->name() : "?") << '@' << t.sharedGet(v);
            break;
        case TypeKind::Handle:
        case TypeKind::Object: {
            const Object* o = Referenced(t, v);
            // The instance id separates objects that share both type and name.
            out << (o ? std::string(o->TypeName()) + " of '" + o->name() + "'@" +
                            std::to_string(o->GetInstanceID())
                      : std::string("none"));
            break;
        }
        case TypeKind::List: {
            out << '[';
            for (std::size_t i = 0; i < t.listSize(v); ++i)
                out << (i ? ", " : "") << Describe(*t.element, t.listAt(const_cast<void*>(v), i));
            out << ']';
            break;
        }
        default:
            if (t.IsInteger()) {
                // Going through 64 bits makes 8-bit integers print as numbers, not as characters.
                out << ReadInteger(t, v);
            } else {
                // Maps and byte arrays end here and show only the name of their kind.
                out << TypeKindName(t.kind);
            }
    }
    return out.str();
}

// Keeps references to the world, the transform type and the makers, so these must outlive it.
// Failures and the target counter are not reset between runs, which is why each run needs a new
// Checker.
class Checker {
public:
    Checker(World& world, const ComponentType& hostTransform, const SharedMakers& makers)
        : world_(world), hostTransform_(hostTransform), makers_(makers) {}

    // Stops early when there is nothing left to compare: no component, no reflection, or no
    // matching component in the copy. Failures of single properties are collected and the run goes
    // on, so one call can report many.
    std::vector<std::string> Run(const ComponentType& type) {
        root_ = world_.CreateObject("root");
        // Comes before the host is created, so the component under test is added below a root that
        // is already inactive.
        root_->SetActive(false);
        const std::string typeName(type.name());
        // Created ahead of any target, which makes it child 0 of the root. The address used on the
        // copy further down depends on that.
        SceneObject* host =
            world_.CreateObject("host", type.IsTransform() ? type : hostTransform_, root_->transform());
        // A transform type is not added but comes with the object, as the host was created with
        // it.
        Component* component =
            type.IsTransform() ? static_cast<Component*>(host->transform()) : host->AddComponent(type);
        if (!component || &component->Type() != &type) {
            Fail(typeName + ": no component of the type could be put on an object");
            return failures_;
        }
        const ClassInfo* cls = ReflectedClassOf(*component);
        void* self = cls ? ReflectedInstance(*cls, *component) : nullptr;
        if (!self) {
            Fail(typeName + ": not reflected");
            return failures_;
        }
        std::vector<const PropertyInfo*> props = cls->CollectProperties(kUsageClone | kUsageSave);
        // Properties without a setter are left out, since Change could not give them a value.
        std::erase_if(props, [](const PropertyInfo* p) { return p->readOnly || !p->set || p->isStatic; });

        std::vector<Variant> defaults;
        // All defaults are read before the first change, because setting one property may move
        // another and a later reading would no longer be the default.
        for (const PropertyInfo* p : props) defaults.push_back(ReadProperty(*cls, self, *p));
        for (std::size_t i = 0; i < props.size(); ++i)
            Change(*cls, self, *props[i], defaults[i], typeName + "." + props[i]->name);
        // A second pass is needed because a later setter can undo an earlier change. A property
        // that Change has reported and that still equals its default gets another line here.
        for (std::size_t i = 0; i < props.size(); ++i) {
            const Variant now = ReadProperty(*cls, self, *props[i]);
            if (Same(*props[i]->type, now.data(), defaults[i].data(), nullptr))
                Fail(typeName + "." + props[i]->name +
                     ": back at its default once the later properties were set; its copy cannot be told "
                     "apart");
        }

        // The index is searched for because the host can hold more components than the one under
        // test.
        int componentIndex = 0;
        for (std::size_t i = 0; i < host->componentCount(); ++i) {
            if (host->GetComponentAtIndex(i) == component) componentIndex = static_cast<int>(i);
        }
        // Instantiating the root, not just the host, brings the targets along, so references
        // between them have counterparts in the copy.
        SceneObject* copy = world_.Instantiate(*root_);
        // The {0} is the host's place under the root.
        const Object* copied = copy ? At(*copy, Address{{0}, componentIndex}) : nullptr;
        if (!copied || !copied->IsComponent() || &static_cast<const Component*>(copied)->Type() != &type) {
            Fail(typeName + ": the copy has no such component");
            return failures_;
        }
        auto& copyComponent = const_cast<Component&>(static_cast<const Component&>(*copied));
        void* copySelf = ReflectedInstance(*cls, copyComponent);
        const SceneObject& original = *root_;
        // Translates a referent of the original. If a property points at the root's third child,
        // its address is {2} with component -1, and the copy is expected to point at its own third
        // child. Null stays null.
        const Expect expect = [&original, copy](const Object* o) -> const Object* {
            if (!o) return nullptr;
            const std::optional<Address> a = AddressOf(original, *o);
            return a ? At(*copy, *a) : o;  // outside the tree: the same object
        };
        for (const PropertyInfo* p : props) {
            // Read again instead of reusing what Change wrote, because later setters may have
            // altered the value since.
            const Variant a = ReadProperty(*cls, self, *p);
            const Variant b = ReadProperty(*cls, copySelf, *p);
            if (!Same(*p->type, a.data(), b.data(), &expect))
                Fail(typeName + "." + p->name + ": the copy has " + Describe(*p->type, b.data()) +
                     ", the original " + Describe(*p->type, a.data()));
        }
        return failures_;
    }

private:
    void Fail(std::string line) { failures_.push_back(std::move(line)); }

    // Sets the property to a generated value that differs from what it holds and from its default.
    // When none takes, a value other properties already gave it (aliases, clamps) is kept if it is
    // not the default.
    void Change(const ClassInfo& cls, void* self, const PropertyInfo& p, const Variant& byDefault,
                const std::string& where) {
        // May already differ from the default, when the setter of an earlier property touched this
        // one too.
        const Variant start = ReadProperty(cls, self, p);
        // Each attempt varies the starting value, not the result of the attempt before. With a
        // setter that clamps to -10..0 and a start of 0, the steps 1 and 2 both come back as 0,
        // and the third, -1, is kept.
        for (int attempt = 0; attempt < 5; ++attempt) {
            Variant sample = start;
            std::string why;
            // Vary fails for what the type is, not for the value tried, so further attempts are
            // skipped.
            if (!Vary(*p.type, sample.data(), attempt, why)) {
                Fail(where + ": " + why);
                return;
            }
            WriteProperty(cls, self, p, sample.data());
            // The setter may clamp or ignore the value, so only what reads back counts.
            const Variant now = ReadProperty(cls, self, p);
            if (!Same(*p.type, now.data(), start.data(), nullptr) &&
                !Same(*p.type, now.data(), byDefault.data(), nullptr))
                return;
        }
        // The last attempt may have left a rejected value behind. Take a bool that defaults to
        // false and was already made true by another property: each attempt flips it to false,
        // which is the default, so true is restored here and no failure is added.
        WriteProperty(cls, self, p, start.data());
        if (Same(*p.type, start.data(), byDefault.data(), nullptr))
            Fail(where + ": none of the generated values changed it");
    }

    // Replaces `value` (of type t) with another value; false with `why` when t cannot be generated.
    bool Vary(const TypeDesc& t, void* value, int attempt, std::string& why) {
        // Steps of both signs get past a limit on either side, and none is zero. The offsets below
        // are multiples of 0.25, which float and double hold exactly.
        static constexpr std::int64_t kSteps[] = {1, 2, -1, 7, -5};
        static constexpr double kOffsets[] = {1.5, -0.75, 0.25, 3.0, -0.5};
        // The attempt can exceed 4, as the second element of a list is given attempt + 1.
        const int k = attempt % 5;
        switch (t.kind) {
            case TypeKind::Bool:
                *static_cast<bool*>(value) = !*static_cast<bool*>(value);
                return true;
            case TypeKind::Float:
                *static_cast<float*>(value) += static_cast<float>(kOffsets[k]);
                return true;
            case TypeKind::Double:
                *static_cast<double*>(value) += kOffsets[k];
                return true;
            case TypeKind::String:
                *static_cast<std::string*>(value) += "-copy" + std::to_string(attempt);
                return true;
            case TypeKind::Enum: {
                const EnumInfo* e = t.Enum();
                std::vector<std::int64_t> others;
                if (e) {
                    // The current value is left out, so the choice below changes it. With 0, 1 and
                    // 2 registered and 0 held, the attempts 0 to 4 pick 1, 2, 1, 2, 1.
                    for (const auto& [name, raw] : e->values()) {
                        if (raw != t.enumGet(value)) others.push_back(raw);
                    }
                }
                if (others.empty()) {
                    why = "an enumeration without another registered value";
                    return false;
                }
                t.enumSet(value, others[static_cast<std::size_t>(attempt) % others.size()]);
                return true;
            }
            case TypeKind::Value: {
                const ClassInfo* cls = t.Class();
                const auto fields = cls ? FieldsOf(*cls) : std::vector<const PropertyInfo*>{};
                if (fields.empty()) {
                    why = "a value type without reflected fields";
                    return false;
                }
                // Every field is changed in place, so a copy that misses just one of them is
                // noticed. One field that cannot be generated fails the whole value.
                for (const PropertyInfo* p : fields) {
                    if (!Vary(*p->type, FieldAt(*cls, *p, value), attempt, why)) return false;
                }
                return true;
            }
            case TypeKind::Shared: {
                const ClassInfo* cls = t.Class();
                std::shared_ptr<void> made;
                if (cls) {
                    auto maker = makers_.find(cls->name());
                    // A maker given by the caller takes precedence over the class's own way of
                    // making an instance.
                    made = maker != makers_.end() ? maker->second() : cls->MakeShared();
                }
                if (!made) {
                    why = "no instance of " + (cls ? cls->name() : std::string("an unregistered class")) +
                          " could be made (give the check a maker)";
                    return false;
                }
                t.sharedSet(value, made, made.get());
                return true;
            }
            case TypeKind::Handle:
            case TypeKind::Object: {
                // Each call adds a new object to the tree. Targets from rejected attempts remain
                // under the root and are instantiated with it.
                const Object* target = t.Class() ? NewTarget(*t.Class()) : nullptr;
                if (!target) {
                    why = "no object of class " + (t.Class() ? t.Class()->name() : std::string("?")) +
                          " could be made to point at";
                    return false;
                }
                // The two kinds store different things: a handle made from the object's id, or a
                // pointer to the declared class, which CastFrom derives from the Object pointer.
                if (t.kind == TypeKind::Handle) {
                    t.handleSet(value, ToObjectHandle(target->objectId()));
                } else {
                    *static_cast<void**>(value) =
                        t.Class()->CastFrom(const_cast<Object*>(target), *ObjectClass());
                }
                return true;
            }
            case TypeKind::List: {
                // Shrinking to zero first discards the old elements, so both are varied from fresh
                // ones. Using a different attempt for each makes numbers differ: elements that
                // start at 0 become 1 and 2 on attempt 0, which would expose a swapped order.
                t.listResize(value, 0);
                t.listResize(value, 2);
                for (std::size_t i = 0; i < 2; ++i) {
                    if (!Vary(*t.element, t.listAt(value, i), attempt + static_cast<int>(i), why))
                        return false;
                }
                return true;
            }
            case TypeKind::Map:
                // Leaves a single entry whose key depends on the attempt, so the map changes
                // between attempts even where the element value does not.
                t.mapClear(value);
                return Vary(*t.element, t.mapInsert(value, "key" + std::to_string(attempt)), attempt, why);
            case TypeKind::Bytes: {
                // The last byte follows the attempt: if the start is already 1, 2, 3, attempt 0
                // changes nothing and attempt 1 gives 1, 2, 4.
                const std::uint8_t bytes[] = {1, 2, static_cast<std::uint8_t>(3 + attempt)};
                t.bytesAssign(value, bytes, sizeof bytes);
                return true;
            }
            default:
                if (t.IsInteger()) {
                    WriteInteger(t, value, ReadInteger(t, value) + kSteps[k]);
                    return true;
                }
                why = std::string("no values of kind ") + std::string(TypeKindName(t.kind)) + " can be made";
                return false;
        }
    }

    // A new object under the root that a reference of class `cls` can point at: the object itself,
    // its transform or a component, of a creatable type that is `cls` (preferred) or derives from it.
    const Object* NewTarget(const ClassInfo& cls) {
        const std::string name = "target" + std::to_string(targets_++);
        const ClassInfo* objects = ClassRegistry::Of<SceneObject>();
        // Any class that SceneObject is or derives from is served by a plain object, without a
        // search through the component types.
        if (objects && objects->IsA(cls)) return world_.CreateObject(name, root_->transform());
        const ComponentType* chosen = nullptr;
        for (const ComponentType* type : ComponentTypeRegistry::Instance().Types()) {
            const auto* info = static_cast<const ClassInfo*>(type->reflection());
            if (!type->CanCreate() || !info || !info->IsA(cls)) continue;
            // The first fitting type is a fallback that an exact match replaces. Once the exact
            // type is chosen, derived types that come later do not displace it.
            if (!chosen || info == &cls) chosen = type;
        }
        if (!chosen) return nullptr;
        // A transform type is handed over when the object is created, and the reference then
        // points at that transform; other types are added to an object with the usual host
        // transform.
        if (chosen->IsTransform()) return world_.CreateObject(name, *chosen, root_->transform())->transform();
        return world_.CreateObject(name, hostTransform_, root_->transform())->AddComponent(*chosen);
    }

    World& world_;
    const ComponentType& hostTransform_;
    const SharedMakers& makers_;
    // The tree stays in the world after the run, so a world used for several types gathers one
    // root for each.
    SceneObject* root_ = nullptr;
    int targets_ = 0;
    std::vector<std::string> failures_;
};

}  // namespace clone_check

// The failures of Instantiate for `type` (empty when every cloned and saved property is copied).
// Hosts and targets get `hostTransform` as their transform type.
inline std::vector<std::string> CheckClone(World& world, const ComponentType& type,
                                           const ComponentType& hostTransform,
                                           const SharedMakers& makers = {}) {
    // The checker lives only for this expression, and so do its references; the default makers
    // argument lasts until the caller's full expression ends.
    return clone_check::Checker(world, hostTransform, makers).Run(type);
}

}  // namespace tessary::testing
