/*
 * Walks reflected types recursively to check JSON keys and to fill in asset references.
 * SavedProperties decides which members count, so both walks see the same set. CheckSavedKeys
 * compares JSON with the type description and touches no object, while ResolveAssetRefs works on a
 * live object and uses HoldsAssetRefs to skip types that cannot contain a reference. Both stop at
 * the first failure and report it through `error`.
 */
#include "platform/serial/ValueChecks.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/FieldAccess.h"
#include "platform/reflect/Variant.h"

namespace tessary::serial {
namespace {

// Value classes nest only a few levels; the bound keeps a pathological description finite.
constexpr int kMaxTypeDepth = 32;

// Looks at the type alone, so an empty list of AssetRef still counts. Lists and maps use up depth
// too: a list of maps of AssetRef is found at depth 2. The bound ends the recursion for a value
// class that holds a list of itself.
bool HoldsAssetRefs(const TypeDesc& type, int depth = 0) {
    if (depth > kMaxTypeDepth) return false;
    switch (type.kind) {
        case TypeKind::Value: {
            const ClassInfo* cls = type.Class();
            if (!cls) return false;
            if (cls == ClassRegistry::Of<AssetRef>()) return true;
            for (const PropertyInfo* p : SavedProperties(*cls)) {
                if (p->isField && HoldsAssetRefs(*p->type, depth + 1)) return true;
            }
            return false;
        }
        case TypeKind::List:
        case TypeKind::Map:
            return HoldsAssetRefs(*type.element, depth + 1);
        default:
            return false;
    }
}

// Works in place on the value's memory. Callers have already had a yes from HoldsAssetRefs, which
// is false for a value type without a class, so `cls` needs no null test here. References resolved
// before a failure stay resolved.
bool Resolve(const TypeDesc& type, void* value, const AssetResolver& resolver, std::string& error) {
    switch (type.kind) {
        case TypeKind::Value: {
            const ClassInfo* cls = type.Class();
            if (cls == ClassRegistry::Of<AssetRef>()) {
                auto& ref = *static_cast<AssetRef*>(value);
                // Dropped first, so an empty or failing address does not leave the previous object
                // behind.
                ref.object.reset();
                if (ref.asset.empty()) return true;
                std::string why;
                ref.object = resolver(ref.asset, why);
                if (!ref.object) {
                    error =
                        Format("asset '{0}': {1}", ref.asset, why.empty() ? std::string("not found") : why);
                    return false;
                }
                return true;
            }
            for (const PropertyInfo* p : SavedProperties(*cls)) {
                if (!p->isField || !HoldsAssetRefs(*p->type)) continue;
                // The member belongs to `owner`, possibly a base class, so the pointer is cast to
                // that base before the address is taken.
                if (!Resolve(*p->type, p->address(p->member, cls->CastTo(value, *p->owner)), resolver, error))
                    return false;
            }
            return true;
        }
        case TypeKind::List: {
            const std::size_t n = type.listSize(value);
            for (std::size_t i = 0; i < n; ++i) {
                if (!Resolve(*type.element, type.listAt(value, i), resolver, error)) return false;
            }
            return true;
        }
        case TypeKind::Map: {
            struct Context {
                const TypeDesc* element;
                const AssetResolver* resolver;
                std::string* error;
                bool ok;
            } context{type.element, &resolver, &error, true};
            // The callback captures nothing and gets its state through the context pointer. It
            // cannot end the iteration, so after a failure `ok` turns the remaining calls into
            // no-ops and keeps the first error.
            type.mapForEach(value, &context, [](void* c, const std::string&, const void* item) {
                auto* ctx = static_cast<Context*>(c);
                if (ctx->ok)
                    ctx->ok = Resolve(*ctx->element, const_cast<void*>(item), *ctx->resolver, *ctx->error);
            });
            return context.ok;
        }
        default:
            return true;
    }
}

}  // namespace

std::vector<const PropertyInfo*> SavedProperties(const ClassInfo& cls) {
    std::vector<const PropertyInfo*> out = cls.CollectProperties(kUsageSave);
    // A static belongs to no single object, so it is dropped along with what cannot be written.
    // erase_if keeps the order.
    std::erase_if(out, [](const PropertyInfo* p) { return p->readOnly || !p->set || p->isStatic; });
    return out;
}

// Judges keys only: JSON of the wrong shape passes here. The error path is built from the inside
// out, so a bad key "colr" in element 2 of field "items" reads "items: [2]: Item has no saved
// field 'colr'" for a value class named Item.
bool CheckSavedKeys(const TypeDesc& type, const nlohmann::json& json, std::string& error) {
    switch (type.kind) {
        case TypeKind::Value:
        case TypeKind::Shared: {
            const ClassInfo* cls = type.Class();
            if (!cls || !json.is_object()) return true;
            const std::vector<const PropertyInfo*> saved = SavedProperties(*cls);
            for (auto it = json.begin(); it != json.end(); ++it) {
                const PropertyInfo* match = nullptr;
                for (const PropertyInfo* p : saved) {
                    // No break: with bases listed first, a derived class's property wins over a
                    // base property of the same name.
                    if (p->name == it.key()) match = p;
                }
                if (!match) {
                    error = Format("{0} has no saved field '{1}'", cls->name(), it.key());
                    return false;
                }
                if (!CheckSavedKeys(*match->type, *it, error)) {
                    error = Format("{0}: {1}", it.key(), error);
                    return false;
                }
            }
            return true;
        }
        case TypeKind::List:
            if (!json.is_array()) return true;
            for (std::size_t i = 0; i < json.size(); ++i) {
                if (!CheckSavedKeys(*type.element, json[i], error)) {
                    error = Format("[{0}]: {1}", i, error);
                    return false;
                }
            }
            return true;
        case TypeKind::Map:
            if (!json.is_object()) return true;
            for (auto it = json.begin(); it != json.end(); ++it) {
                if (!CheckSavedKeys(*type.element, *it, error)) {
                    error = Format("[\"{0}\"]: {1}", it.key(), error);
                    return false;
                }
            }
            return true;
        default:
            return true;
    }
}

bool ResolveAssetRefs(const ClassInfo& cls, void* self, const PropertyInfo& p, const AssetResolver& resolver,
                      std::string& error) {
    if (!resolver || !HoldsAssetRefs(*p.type)) return true;
    // A field has an address and is resolved where it lies.
    if (p.isField) return Resolve(*p.type, p.address(p.member, cls.CastTo(self, *p.owner)), resolver, error);
    // A property without one is read into a copy, resolved there and written back through its
    // setter; on failure the setter is not called.
    Variant value = ReadProperty(cls, self, p);
    if (!Resolve(*p.type, value.data(), resolver, error)) return false;
    WriteProperty(cls, self, p, value.data());
    return true;
}

}  // namespace tessary::serial
