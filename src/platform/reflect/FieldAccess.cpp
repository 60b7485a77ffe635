/*
 * Reads, writes and copies property values through type descriptions, with no compile-time
 * knowledge of the class. Reads and writes first move the object pointer to the class that
 * declared the property, then call its accessor. Copying starts from a list of properties in
 * CopyProperties and ends in CopyValue, which recurses into lists, maps and value records. With a
 * remap, references to engine objects are translated on the way; types that hold none are copied
 * whole.
 */
#include "platform/reflect/FieldAccess.h"

#include <cstring>
#include <string>

namespace tessary {
namespace {

// Accessors expect a pointer to the declaring class, whose address can differ from that of the
// derived object, hence the cast. Static properties have no object and get null.
void* SelfFor(const ClassInfo& cls, void* object, const PropertyInfo& property) {
    if (property.isStatic) return nullptr;
    return cls.CastTo(object, *property.owner);
}

bool ContainsObjects(const TypeDesc& type);

// A value record (a list entry naming a template of the same tree) whose own fields hold objects.
bool ValueHoldsObjects(const TypeDesc& type) {
    const ClassInfo* cls = type.Class();
    if (!cls) return false;
    for (const auto& p : cls->properties()) {
        if (p->isField && p->address && ContainsObjects(*p->type)) return true;
    }
    return false;
}

// Unwraps nested containers down to their innermost element, so a list of maps of handles counts
// as holding objects. Map keys are strings and need no check.
bool ContainsObjects(const TypeDesc& type) {
    const TypeDesc* t = &type;
    while (t->kind == TypeKind::List || t->kind == TypeKind::Map) t = t->element;
    if (t->kind == TypeKind::Value) return ValueHoldsObjects(*t);
    return t->kind == TypeKind::Handle || t->kind == TypeKind::Object;
}

// Copies a value record whole, then re-points its object fields.
void CopyValueRecord(const TypeDesc& type, void* dst, const void* src, const ObjectRemap& remap) {
    // The whole copy has to come first: it carries over everything that is not a registered field,
    // and it would overwrite references already re-pointed.
    type.copy(dst, src);
    for (const auto& p : type.Class()->properties()) {
        if (!p->isField || !p->address || !ContainsObjects(*p->type)) continue;
        void* to = p->address(p->member, dst);
        const void* from = p->address(p->member, const_cast<void*>(src));
        CopyValue(*p->type, to, from, &remap);
    }
}

// A raw pointer is mapped by way of its handle: cast to the handle root, take the handle, map it,
// resolve it and cast back. Null and classes without handle traits pass through unchanged; a
// mapped handle that no longer resolves gives null.
void* RemapPointer(const ClassInfo* cls, void* object, const ObjectRemap& remap) {
    const ObjectHandleTraits* traits = cls ? cls->handleTraits() : nullptr;
    if (!traits || !object) return object;
    const ClassInfo* root = cls->handleRoot();
    void* rootPtr = cls->CastTo(object, *root);
    const ObjectHandle mapped = remap.Map(traits->handleOf(rootPtr));
    void* target = traits->resolve(mapped);
    return target ? cls->CastFrom(target, *root) : nullptr;
}

}  // namespace

Variant ReadProperty(const ClassInfo& cls, void* object, const PropertyInfo& property) {
    void* self = SelfFor(cls, object, property);
    return Variant::Build(*property.type, [&](void* at) { property.get(property.member, self, at); });
}

bool WriteProperty(const ClassInfo& cls, void* object, const PropertyInfo& property, const void* value) {
    if (property.readOnly || !property.set) return false;
    property.set(property.member, SelfFor(cls, object, property), const_cast<void*>(value));
    return true;
}

std::optional<Variant> GetField(const ClassInfo& cls, void* object, std::string_view name) {
    const PropertyInfo* p = cls.FindProperty(name);
    if (!p) return std::nullopt;
    return ReadProperty(cls, object, *p);
}

bool SetField(const ClassInfo& cls, void* object, std::string_view name, const Variant& value) {
    const PropertyInfo* p = cls.FindProperty(name);
    // Types are compared by identity, with no conversion: a 32-bit integer is refused by a 64-bit
    // property.
    if (!p || value.type() != p->type) return false;
    return WriteProperty(cls, object, *p, value.data());
}

void CopyValue(const TypeDesc& type, void* dst, const void* src, const ObjectRemap* remap) {
    if (!remap || !ContainsObjects(type)) {
        if (type.copy) {
            type.copy(dst, src);
        } else if (type.trivial) {
            std::memcpy(dst, src, type.size);
        }
        return;
    }
    switch (type.kind) {
        case TypeKind::Handle:
            type.handleSet(dst, remap->Map(type.handleGet(src)));
            break;
        case TypeKind::Object: {
            void* p = *static_cast<void* const*>(src);
            *static_cast<void**>(dst) = RemapPointer(type.Class(), p, *remap);
            break;
        }
        case TypeKind::Value:
            CopyValueRecord(type, dst, src, *remap);
            break;
        case TypeKind::List: {
            void* s = const_cast<void*>(src);
            const std::size_t n = type.listSize(s);
            // Matching the size first gives each source element a slot to be copied into.
            type.listResize(dst, n);
            for (std::size_t i = 0; i < n; ++i) {
                CopyValue(*type.element, type.listAt(dst, i), type.listAt(s, i), remap);
            }
            break;
        }
        case TypeKind::Map: {
            // The callback is a captureless lambda, so what it needs travels through the context
            // pointer.
            struct Context {
                const TypeDesc* type;
                void* dst;
                const ObjectRemap* remap;
            } context{&type, dst, remap};
            // Without the clear, keys that exist only in dst would survive the copy.
            type.mapClear(dst);
            type.mapForEach(src, &context, [](void* c, const std::string& key, const void* value) {
                auto* ctx = static_cast<Context*>(c);
                CopyValue(*ctx->type->element, ctx->type->mapInsert(ctx->dst, key), value, ctx->remap);
            });
            break;
        }
        default:
            break;
    }
}

std::vector<const PropertyInfo*> ClonedProperties(const ClassInfo& cls) {
    std::vector<const PropertyInfo*> out = cls.CollectProperties(kUsageClone);
    std::erase_if(out, [](const PropertyInfo* p) { return p->readOnly || !p->set; });
    return out;
}

void CopyProperties(const ClassInfo& cls, const std::vector<const PropertyInfo*>& properties, void* dst,
                    void* src, const ObjectRemap* remap) {
    for (const PropertyInfo* p : properties) {
        if (p->readOnly || !p->set) continue;
        if (p->isField) {
            CopyValue(*p->type, p->address(p->member, SelfFor(cls, dst, *p)),
                      p->address(p->member, SelfFor(cls, src, *p)), remap);
        } else {
            // A getter/setter property has no address to copy into, so its value goes through a
            // variant. References are mapped into a second variant before the one setter call, so
            // the setter sees only the re-pointed value.
            Variant value = ReadProperty(cls, src, *p);
            if (remap && ContainsObjects(*p->type)) {
                Variant mapped(*p->type);
                CopyValue(*p->type, mapped.data(), value.data(), remap);
                value = std::move(mapped);
            }
            WriteProperty(cls, dst, *p, value.data());
        }
    }
}

void CopyClonedFields(const ClassInfo& cls, void* dst, void* src, const ObjectRemap* remap) {
    CopyProperties(cls, ClonedProperties(cls), dst, src, remap);
}

}  // namespace tessary
