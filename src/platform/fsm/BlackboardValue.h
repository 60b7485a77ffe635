#pragma once
// A value on a state machine's blackboard: none, text, integer, boolean,
// float, or a shared object of any class (a downloader, a handle...).
//
// Reads are typed and strict: asking for another kind than the one stored
// yields an empty optional (or a null pointer for objects), never a conversion,
// so a key set by one state and read wrongly by another shows up at once.
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>

namespace tessary {

class BlackboardValue {
public:
    enum class Kind { None, Text, Integer, Boolean, Float, Object };

    BlackboardValue() = default;
    BlackboardValue(std::string text) : value_(std::move(text)) {}
    BlackboardValue(const char* text) : value_(std::string(text ? text : "")) {}
    BlackboardValue(bool flag) : value_(flag) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) BlackboardValue(I number) : value_(static_cast<std::int64_t>(number)) {}
    BlackboardValue(double number) : value_(number) {}
    BlackboardValue(float number) : value_(static_cast<double>(number)) {}
    template <class T>
    BlackboardValue(std::shared_ptr<T> object) {
        if (object) value_ = Object{std::static_pointer_cast<const void>(object), typeid(T)};
    }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsNone() const { return kind() == Kind::None; }

    std::optional<std::string> AsString() const;
    std::optional<std::int64_t> AsInt() const;
    std::optional<bool> AsBool() const;
    std::optional<double> AsFloat() const;
    // The object when one of exactly class T is stored, else null.
    template <class T>
    std::shared_ptr<T> AsObject() const {
        const auto* object = std::get_if<Object>(&value_);
        if (!object || object->type != typeid(T)) return nullptr;
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(object->pointer));
    }

    // Text for logs: the text itself, decimal numbers, "true"/"false", "<ClassName>" for objects.
    std::string ToString() const;

private:
    struct Object {
        std::shared_ptr<const void> pointer;
        std::type_index type;
    };
    // Index order matches Kind.
    std::variant<std::monostate, std::string, std::int64_t, bool, double, Object> value_;
};

}  // namespace tessary
