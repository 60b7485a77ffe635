#pragma once
// LuaValue: one script value copied out to C++ (results of DoString, table iteration). Tables,
// functions and userdata are held by reference; To<T>() converts any value to a reflected type.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/reflect/TypeDesc.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaRef.h"
#include "platform/script/LuaTable.h"

namespace tessary {

class LuaValue {
public:
    enum class Type { Nil, Boolean, Integer, Number, String, Table, Function, Userdata, Other };

    LuaValue() = default;
    static LuaValue Boolean(bool b);
    static LuaValue Integer(std::int64_t i);
    static LuaValue Number(double d);
    static LuaValue String(std::string s);
    // Tables, functions, userdata and anything else held by reference.
    static LuaValue Reference(Type type, std::shared_ptr<script_detail::LuaRef> ref);

    Type type() const { return type_; }
    bool IsNil() const { return type_ == Type::Nil; }
    bool IsNumber() const { return type_ == Type::Integer || type_ == Type::Number; }

    bool AsBool() const { return type_ == Type::Boolean && boolean_; }
    // Integers as they are; numbers truncated; anything else 0.
    std::int64_t AsInteger() const;
    double AsNumber() const;
    // Strings as they are, integers and numbers formatted; anything else empty.
    std::string AsString() const;
    LuaTable AsTable() const { return type_ == Type::Table ? LuaTable(ref_) : LuaTable(); }
    LuaFunction AsFunction() const { return type_ == Type::Function ? LuaFunction(ref_) : LuaFunction(); }

    // Any value converted like an argument of a native call (empty when it does not convert). Plain
    // values (nil, booleans, numbers, strings) convert without an environment.
    template <class T>
    std::optional<T> To() const {
        T value{};
        if (!ToErased(TypeOf<T>(), &value)) return std::nullopt;
        return value;
    }
    bool ToErased(const TypeDesc& type, void* out) const;

    const std::shared_ptr<script_detail::LuaRef>& ref() const { return ref_; }

private:
    Type type_ = Type::Nil;
    bool boolean_ = false;
    std::int64_t integer_ = 0;
    double number_ = 0;
    std::string string_;
    std::shared_ptr<script_detail::LuaRef> ref_;
};

// Held as "any value" by reflected fields and arguments (a script object the framework only carries).
template <>
struct ReflectTypeCustom<LuaValue> {
    static constexpr bool kDefined = true;
    static TypeDesc Make() {
        TypeDesc d = reflect_detail::Basic<LuaValue>(TypeKind::LuaValue);
        d.equal = nullptr;
        return d;
    }
};

}  // namespace tessary
