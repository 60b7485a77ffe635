/*
 * Fills one ClassInfo, info_, with the properties, methods, constructors, operators and enums of a
 * reflected class. The Add methods look names up in the lists already there, so a repeated name
 * either replaces the earlier entry with a logged error or, for typed methods, joins its group as
 * another overload. Argument layout and the lookup by argument count are worked out at
 * registration. The MemberRef and MethodRef handles then edit the stored entry through chained
 * calls.
 */
#include "platform/reflect/ClassBuilder.h"

#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/reflect/ClassRegistry.h"

namespace tessary {

MemberRef& MemberRef::Doc(std::string_view text) {
    property_->doc = std::string(text);
    return *this;
}

// Replaces the whole mask instead of adding to it, so pass all the flags wanted; FieldUsage is not
// applied here.
MemberRef& MemberRef::Usage(std::uint32_t usage) {
    property_->usage = usage;
    return *this;
}

// Throws before changing anything. AddProperty does not set isField itself, so whoever does must
// have done so before this call.
MemberRef& MemberRef::InPlace() {
    const TypeDesc* type = property_->type;
    const bool boxable = type && (type->kind == TypeKind::Value || type->kind == TypeKind::Shared);
    if (!property_->isField || property_->isStatic || !boxable)
        throw std::logic_error("InPlace: '" + property_->name + "' is not an instance field of a value or shared type");
    property_->inPlace = true;
    return *this;
}

// The group takes its summary from the first overload given a non-empty text; later ones do not
// replace it. The overload is found by index because the vector may move its elements as it grows.
MethodRef& MethodRef::Doc(std::string_view text) {
    group_->overloads[overload_].doc = std::string(text);
    if (group_->doc.empty()) group_->doc = std::string(text);
    return *this;
}

MethodRef& MethodRef::Args(std::initializer_list<std::string_view> names) {
    auto& out = group_->overloads[overload_].paramNames;
    out.clear();
    for (std::string_view n : names) out.emplace_back(n);
    return *this;
}

// Keeps the address of the base's pointer without reading it, so the base need not be registered
// yet. The two functions convert object pointers, since a base part can lie at a different address
// than the whole object.
void ClassBuilderBase::SetBase(ClassInfo* const* slot, void* (*toBase)(void*), void* (*fromBase)(void*)) {
    info_.baseSlot_ = slot;
    info_.toBase_ = toBase;
    info_.fromBase_ = fromBase;
}

// Stores its own copy, so the argument may be a temporary.
void ClassBuilderBase::SetHandleTraits(const ObjectHandleTraits& traits) {
    info_.handleTraits_ = std::make_unique<ObjectHandleTraits>(traits);
}

// Clears the save flag for kinds listed below and leaves the other flags alone. Containers are
// judged by their innermost element: a list of maps of objects loses the flag, a list of integers
// keeps it.
std::uint32_t ClassBuilderBase::FieldUsage(const TypeDesc& type, std::uint32_t usage) {
    const TypeDesc* t = &type;
    while (t->kind == TypeKind::List || t->kind == TypeKind::Map) t = t->element;
    switch (t->kind) {
        case TypeKind::LuaFunction:
        case TypeKind::LuaTable:
        case TypeKind::LuaValue:
        case TypeKind::Object:
        case TypeKind::Shared:
        case TypeKind::CString:
            return usage & ~static_cast<std::uint32_t>(kUsageSave);
        default:
            return usage;
    }
}

// Static and instance properties are separate lists, so one name may appear in both. The type is
// held by address and must outlive the class info. Entries are allocated one by one, so the
// returned reference survives growth of the list.
PropertyInfo& ClassBuilderBase::AddProperty(bool isStatic, std::string_view name, const TypeDesc& type,
                                            std::uint32_t usage, bool readOnly) {
    auto& list = isStatic ? info_.staticProperties_ : info_.properties_;
    for (auto& existing : list) {
        if (existing->name == name) {
            Log::ErrorF("reflection: '{0}.{1}' is registered twice; the later one is kept", info_.name_,
                        name);
            // The new entry takes the old one's position. The old object is destroyed here, so a
            // reference or MemberRef from the first registration must not be used again.
            existing = std::make_unique<PropertyInfo>();
            existing->name = std::string(name);
            existing->owner = &info_;
            existing->type = &type;
            existing->usage = usage;
            existing->readOnly = readOnly;
            existing->isStatic = isStatic;
            return *existing;
        }
    }
    auto p = std::make_unique<PropertyInfo>();
    p->name = std::string(name);
    p->owner = &info_;
    p->type = &type;
    p->usage = usage;
    p->readOnly = readOnly;
    p->isStatic = isStatic;
    list.push_back(std::move(p));
    return *list.back();
}

// Finds or creates the group for the name, works out the argument frame, stores the overload and
// rebuilds the group's arity table. Constructors share one group, kept apart from the named lists.
MethodRef ClassBuilderBase::AddOverload(GroupKind kind, std::string_view name,
                                        std::vector<const TypeDesc*> params, const TypeDesc& result,
                                        void (*invoke)(const MemberStorage&, void*, void* const*, void*),
                                        const MemberStorage& fn) {
    MethodGroup* group = nullptr;
    if (kind == GroupKind::Constructor) {
        if (!info_.constructors_) {
            info_.constructors_ = std::make_unique<MethodGroup>();
            info_.constructors_->name = "new";
            info_.constructors_->qualifiedName = info_.name_;
            info_.constructors_->owner = &info_;
            info_.constructors_->isStatic = true;
        }
        group = info_.constructors_.get();
    } else {
        auto& list = kind == GroupKind::Method   ? info_.methods_
                     : kind == GroupKind::Static ? info_.staticMethods_
                                                 : info_.operators_;
        for (auto& g : list) {
            if (g->name == name) group = g.get();
        }
        // A group holds either a raw function or typed overloads. Clearing also removes the
        // descriptive entry that AddRawStatic stored, which has no function to invoke.
        if (group && group->raw) {
            Log::ErrorF("reflection: '{0}' is registered twice; the later one is kept", group->qualifiedName);
            group->raw = nullptr;
            group->overloads.clear();
        }
        if (!group) {
            list.push_back(std::make_unique<MethodGroup>());
            group = list.back().get();
            group->name = std::string(name);
            group->qualifiedName = info_.name_ + "." + std::string(name);
            group->owner = &info_;
            // Operators are marked static too, so their operands all count as parameters.
            group->isStatic = kind != GroupKind::Method;
        }
    }

    MethodInfo m;
    m.params = std::move(params);
    m.result = &result;
    m.fn = fn;
    m.invoke = invoke;
    std::uint32_t offset = 0;
    for (const TypeDesc* p : m.params) {
        // Rounds up to the parameter's alignment: a 1-byte argument followed by one of size and
        // alignment 8 gives offsets 0 and 8 and a frame of 16. The frame size gets no padding at
        // the end.
        offset = (offset + p->align - 1) / p->align * p->align;
        m.offsets.push_back(offset);
        offset += p->size;
        if (!p->trivial) m.trivialArgs = false;
    }
    m.frameSize = offset;
    auto scalar = [](const TypeDesc* t) {
        return t->kind == TypeKind::Bool || t->kind == TypeKind::Int32 || t->kind == TypeKind::Int64 ||
               t->kind == TypeKind::Float || t->kind == TypeKind::Double;
    };
    // One parameter of another kind, such as a string, turns this off for the overload. With no
    // parameters the result alone decides.
    m.scalarOnly = (m.result->kind == TypeKind::Void || scalar(m.result));
    for (std::size_t i = 0; i < m.params.size(); ++i) {
        m.scalarOnly = m.scalarOnly && scalar(m.params[i]);
        m.scalarKinds[i] = m.params[i]->kind;
        m.scalarOffsets[i] = static_cast<std::uint8_t>(m.offsets[i]);
    }

    std::size_t index = group->overloads.size();
    for (std::size_t i = 0; i < group->overloads.size(); ++i) {
        // Compares descriptor addresses, so it relies on a type having one TypeDesc. The result
        // type is not compared: the same arguments with a new result replace the old overload.
        if (group->overloads[i].params == m.params) {
            Log::ErrorF("reflection: '{0}' has two overloads with the same arguments; the later one is kept",
                        group->qualifiedName);
            index = i;
        }
    }
    if (index == group->overloads.size()) {
        group->overloads.push_back(std::move(m));
    } else {
        // Reusing the slot keeps the other indices valid, so earlier MethodRef handles still reach
        // their overloads.
        group->overloads[index] = std::move(m);
    }
    // Rebuilt from scratch, as a replaced or cleared group would leave stale slots. Overloads
    // taking 1, 2 and 2 arguments give slot 1 the index 0 and mark slot 2 as several, which must
    // then be told apart by type.
    group->byArity = MethodGroup::MakeEmptyArityTable();
    for (std::size_t i = 0; i < group->overloads.size(); ++i) {
        std::int8_t& slot = group->byArity[static_cast<std::size_t>(group->overloads[i].Arity())];
        slot =
            slot == MethodGroup::kNoOverload ? static_cast<std::int8_t>(i) : MethodGroup::kSeveralOverloads;
    }
    return MethodRef(group, index);
}

// Registers a function that handles its own arguments. It takes over the whole group of that name,
// typed overloads included, whereas AddOverload adds to a typed group.
MethodRef ClassBuilderBase::AddRawStatic(std::string_view name, RawFunction fn,
                                         std::initializer_list<RawParam> params,
                                         std::initializer_list<std::string_view> results) {
    auto& list = info_.staticMethods_;
    MethodGroup* group = nullptr;
    for (auto& g : list) {
        if (g->name == name) group = g.get();
    }
    if (group) {
        Log::ErrorF("reflection: '{0}' is registered twice; the later one is kept", group->qualifiedName);
        group->overloads.clear();
    } else {
        list.push_back(std::make_unique<MethodGroup>());
        group = list.back().get();
        group->name = std::string(name);
        group->qualifiedName = info_.name_ + "." + std::string(name);
        group->owner = &info_;
        group->isStatic = true;
    }
    group->raw = fn;
    // One description: the declared parameters and results; no typed overload to call.
    MethodInfo m;
    m.result = &TypeOf<void>();
    for (const RawParam& p : params) {
        m.paramNames.emplace_back(p.name);
        m.rawParamTypes.emplace_back(p.type);
    }
    for (std::string_view r : results) m.rawResultTypes.emplace_back(r);
    group->overloads.push_back(std::move(m));
    // Left empty so that a lookup by argument count finds no typed overload. The single
    // description sits at index 0, where Doc and Args can still edit it.
    group->byArity = MethodGroup::MakeEmptyArityTable();
    return MethodRef(group, 0);
}

EnumInfo* ClassBuilderBase::AddEnum(std::string_view name) {
    EnumInfo* e = ClassRegistry::Instance().CreateEnum(name, &info_);
    // On a null result the class's list stays unchanged and the null goes back to the caller, who
    // must check for it.
    if (e) info_.enums_.push_back(e);
    return e;
}

}  // namespace tessary
