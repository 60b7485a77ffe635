#pragma once
// ClassRegistry: every reflected class and enumeration of the process, by name.
//
// Registration is explicit: each subsystem has a Register...Types() function called at start-up
// (no static constructors). Registering a type again returns the first registration untouched, so
// tests and subsystems may both register what they use. Registration happens on the main thread
// before scripts run; lookups afterwards are read-only.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/EnumInfo.h"

namespace tessary {

class ClassRegistry {
public:
    static ClassRegistry& Instance();

    // Registers T under `name` with its static `void T::Reflect(ClassBuilder<T>&)`.
    template <class T>
    ClassInfo* Register(std::string_view name) {
        return Register<T>(name, [](ClassBuilder<T>& c) { T::Reflect(c); });
    }
    // Registers T with a registration function (for types that cannot carry a Reflect member).
    // Returns null when the name is taken by another type (logged).
    template <class T, class F>
    ClassInfo* Register(std::string_view name, F&& reflect) {
        if (ClassSlot<T>::info) return ClassSlot<T>::info;
        ClassInfo* info = CreateClass(name);
        if (!info) return nullptr;
        ClassSlot<T>::info = info;
        ClassBuilder<T> builder(*info);
        reflect(builder);
        return info;
    }

    // A top-level enumeration, `native.Name`.
    template <class E>
    EnumBuilder<E> Enum(std::string_view name) {
        static_assert(std::is_enum_v<E>);
        if (!EnumSlot<E>::info) EnumSlot<E>::info = CreateEnum(name, nullptr);
        return EnumBuilder<E>(EnumSlot<E>::info);
    }

    template <class T>
    static const ClassInfo* Of() {
        return ClassSlot<T>::info;
    }

    const ClassInfo* FindClass(std::string_view name) const;
    // Whether some class is registered under "<prefix>.<name>": dotted names group classes that
    // belong together (`native.PatchEventDefine.PatchStatesChange`).
    bool HasNestedNames(std::string_view prefix) const;
    // Top-level enumerations only (scoped ones are found through their class).
    const EnumInfo* FindEnum(std::string_view name) const;
    // In registration order.
    const std::vector<ClassInfo*>& Classes() const { return classOrder_; }
    const std::vector<EnumInfo*>& Enums() const { return enumOrder_; }

    // Used by the builders.
    ClassInfo* CreateClass(std::string_view name);
    // Null when a top-level enumeration of that name exists (logged).
    EnumInfo* CreateEnum(std::string_view name, const ClassInfo* scope);

private:
    ClassRegistry() = default;

    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
    std::vector<ClassInfo*> classOrder_;
    std::map<std::string, EnumInfo*, std::less<>> topEnums_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::vector<EnumInfo*> enumOrder_;
};

}  // namespace tessary
