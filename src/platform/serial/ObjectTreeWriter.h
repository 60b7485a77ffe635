#pragma once
// ObjectTreeWriter: the JSON of object trees for one file (format: SerialFormat.h).
//
// Two passes over the trees: the first finds which objects and components the saved fields refer
// to, the second writes, giving those targets ids 1..n in tree order. A reference to an object
// outside the written trees cannot be expressed in the file and fails the write (naming the field);
// a reference to a destroyed object is written as null, like the null handle it has become.
//
// Defaults: fields equal (as JSON) to those of a freshly created component of the same type are not
// written. The default instances live in a private world, inactive, so no callback ever runs on them.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessary {

class ComponentType;
class Object;
class SceneObject;
class World;

namespace serial {

class ObjectTreeWriter {
public:
    explicit ObjectTreeWriter(std::string fileName);
    ~ObjectTreeWriter();
    ObjectTreeWriter(const ObjectTreeWriter&) = delete;
    ObjectTreeWriter& operator=(const ObjectTreeWriter&) = delete;

    // One JSON node per root, in order. False with error() set.
    bool Write(const std::vector<const SceneObject*>& roots, std::vector<nlohmann::ordered_json>& out);
    const std::string& error() const { return error_; }

private:
    class Codec;
    using Defaults = std::map<std::string, nlohmann::json, std::less<>>;

    void Enumerate(const SceneObject& object);
    nlohmann::ordered_json WriteNode(const SceneObject& object, const std::string& parentPath);
    nlohmann::ordered_json WriteTransform(const SceneObject& object, const std::string& where);
    nlohmann::ordered_json WriteComponent(const Object& component, const ComponentType& type,
                                          const std::string& where);
    nlohmann::ordered_json WriteFields(const Object& target, const ComponentType& type,
                                       const std::string& where);
    bool WriteId(nlohmann::ordered_json& out, const Object& object) const;
    bool CheckTypeName(const ComponentType& type, const std::string& where);
    const Defaults* DefaultsFor(const ComponentType& type);
    void Fail(const std::string& where, const std::string& message);

    std::string fileName_;
    std::string error_;
    bool failed_ = false;
    bool collecting_ = false;
    std::string currentField_;                              // where the codec is encoding, for errors
    std::unordered_map<std::uint64_t, std::size_t> order_;  // object id -> tree order
    std::unordered_map<std::uint64_t, std::int64_t> ids_;   // referenced object id -> file id
    std::vector<std::uint64_t> referenced_;
    std::unique_ptr<Codec> codec_;
    std::unique_ptr<World> defaultsWorld_;
    std::map<const ComponentType*, std::unique_ptr<Defaults>> defaults_;
};

}  // namespace serial
}  // namespace tessary
