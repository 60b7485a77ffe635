#pragma once
// Asset types by name ("text", "sprite", "template", ...): how bytes become an
// AssetObject, which types may be loaded as which, and how an asset is
// instantiated. The package service decodes through this registry only, so
// engine modules plug their types in at start-up (the scene module registers
// "template" and its instantiation hook) without the service knowing them.
//
// Main thread only, like every load.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <utility>

namespace tessary {

class AssetObject;

// Turns payload bytes into an asset; null with `error` when the bytes are not valid for the type.
// The decoder may take the payload (move from it) instead of copying it.
using AssetDecoder = std::function<std::shared_ptr<AssetObject>(
    std::string& payload, const std::string& address, std::string& error)>;
// Makes a new scene object from an asset (a template); the result is whatever handle type
// the scene module uses, empty on failure. `parent` is empty or such a handle.
using InstantiateHook =
    std::function<std::any(const AssetObject& asset, const std::any& parent, std::string& error)>;
// Builds the typed record of a data asset whose "$type" names it.
using DataRecordHook = std::function<std::any(const nlohmann::json& record, std::string& error)>;

class AssetTypeRegistry {
public:
    // The registry the packages use, with the built-in decoders already registered.
    static AssetTypeRegistry& Default();

    void RegisterDecoder(const std::string& type, AssetDecoder decoder);
    const AssetDecoder* FindDecoder(const std::string& type) const;

    void RegisterInstantiateHook(const std::string& type, InstantiateHook hook);
    const InstantiateHook* FindInstantiateHook(const std::string& type) const;

    void RegisterDataRecordType(const std::string& recordType, DataRecordHook hook);
    const DataRecordHook* FindDataRecordHook(const std::string& recordType) const;

    // Two names of one kind of content may be loaded as each other ("text"/"bytes",
    // "sprite"/"texture" are registered so); every type is compatible with itself.
    void RegisterCompatible(const std::string& a, const std::string& b);
    bool IsCompatible(const std::string& storedType, const std::string& requestedType) const;

    // The type a file gets from its extension (".prefab" -> "template"); "bytes" when unknown.
    static std::string TypeForExtension(const std::string& lowercaseExtension);

private:
    std::map<std::string, AssetDecoder> decoders_;
    std::map<std::string, InstantiateHook> instantiateHooks_;
    std::map<std::string, DataRecordHook> recordHooks_;
    std::set<std::pair<std::string, std::string>> compatible_;
};

// Registers the decoders that need no engine (everything above but "template").
void RegisterBuiltinAssetDecoders(AssetTypeRegistry& registry);

}  // namespace tessary
