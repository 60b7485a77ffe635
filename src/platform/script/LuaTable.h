#pragma once
// LuaTable: a script table held by native code. Keys are strings or integers; values convert to and
// from any reflected type (numbers, strings, lists, value types, objects, functions, tables...).
//
//   LuaTable t = env.NewTable();
//   t.Set("name", std::string("box"));  t.Set(1, 42);
//   std::optional<int> n = t.Get<int>(1);   // empty when missing or not an int
//
// Copies share one reference; Release() drops it for all of them. Access is raw (no metamethods).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/reflect/TypeDesc.h"
#include "platform/script/LuaRef.h"

namespace tessary {

class LuaValue;

class LuaTable {
public:
    LuaTable() = default;
    explicit LuaTable(std::shared_ptr<script_detail::LuaRef> ref) : ref_(std::move(ref)) {}

    bool IsValid() const { return ref_ && ref_->state(); }
    explicit operator bool() const { return IsValid(); }
    void Release() {
        if (ref_) ref_->Release();
    }

    template <class V>
    std::optional<V> Get(std::string_view key) const {
        return GetAs<V>(Key{false, 0, key});
    }
    template <class V>
    std::optional<V> Get(std::int64_t index) const {
        return GetAs<V>(Key{true, index, {}});
    }
    LuaValue GetValue(std::string_view key) const;
    LuaValue GetValue(std::int64_t index) const;

    // False when the table is not valid or the value cannot cross into scripts.
    template <class V>
    bool Set(std::string_view key, const V& value) {
        return SetErased(Key{false, 0, key}, TypeOf<V>(), &value);
    }
    template <class V>
    bool Set(std::int64_t index, const V& value) {
        return SetErased(Key{true, index, {}}, TypeOf<V>(), &value);
    }
    bool Set(std::string_view key, const char* value) { return Set(key, std::string_view(value)); }
    bool Set(std::int64_t index, const char* value) { return Set(index, std::string_view(value)); }

    // The border #t, raw.
    std::int64_t Length() const;
    // Every pair, in the table's order (lua_next).
    void ForEach(const std::function<void(const LuaValue& key, const LuaValue& value)>& visit) const;

    friend bool operator==(const LuaTable& a, const LuaTable& b) { return a.ref_ == b.ref_; }
    const std::shared_ptr<script_detail::LuaRef>& ref() const { return ref_; }

    struct Key {
        bool isIndex;
        std::int64_t index;
        std::string_view name;
    };
    bool GetErased(const Key& key, const TypeDesc& type, void* out) const;
    bool SetErased(const Key& key, const TypeDesc& type, const void* value);

private:
    template <class V>
    std::optional<V> GetAs(const Key& key) const {
        V value{};
        if (!GetErased(key, TypeOf<V>(), &value)) return std::nullopt;
        return value;
    }

    std::shared_ptr<script_detail::LuaRef> ref_;
};

template <>
struct ReflectTypeCustom<LuaTable> {
    static constexpr bool kDefined = true;
    static TypeDesc Make() {
        TypeDesc d = reflect_detail::Basic<LuaTable>(TypeKind::LuaTable);
        d.equal = nullptr;
        return d;
    }
};

}  // namespace tessary
