#pragma once
// EnumInfo: an enumeration's names and values. Scripts see it as a table name -> integer
// (`native.LauguageType.CN == 0`); files store the integer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessary {

class ClassInfo;

class EnumInfo {
public:
    EnumInfo(std::string name, const ClassInfo* scope) : name_(std::move(name)), scope_(scope) {}

    const std::string& name() const { return name_; }
    // The class the enumeration is declared in (`native.Class.Enum`), or null for `native.Enum`.
    const ClassInfo* scope() const { return scope_; }
    const std::string& doc() const { return doc_; }
    const std::vector<std::pair<std::string, std::int64_t>>& values() const { return values_; }

    std::optional<std::int64_t> ValueOf(std::string_view name) const;
    // The first name registered for the value, or empty.
    std::string_view NameOf(std::int64_t value) const;

    void Add(std::string name, std::int64_t value) { values_.emplace_back(std::move(name), value); }
    void SetDoc(std::string doc) { doc_ = std::move(doc); }

private:
    std::string name_;
    const ClassInfo* scope_;
    std::string doc_;
    std::vector<std::pair<std::string, std::int64_t>> values_;
};

}  // namespace tessary
