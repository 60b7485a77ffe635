/*
 * Maps type names to the functions that decode, instantiate or build records, and holds the pairs
 * of types that may stand in for each other. Registering a name again replaces its function.
 * Lookups return null for an unknown name and leave the reaction to the caller.
 */
#include "platform/assetpkg/AssetTypeRegistry.h"

namespace tessary {

AssetTypeRegistry& AssetTypeRegistry::Default() {
    // Allocated once and never deleted, so decoders that hold a reference to this registry stay
    // valid, even while other statics are destroyed at exit.
    static AssetTypeRegistry* registry = [] {
        auto* r = new AssetTypeRegistry();
        RegisterBuiltinAssetDecoders(*r);
        return r;
    }();
    return *registry;
}

void AssetTypeRegistry::RegisterDecoder(const std::string& type, AssetDecoder decoder) {
    decoders_[type] = std::move(decoder);
}

const AssetDecoder* AssetTypeRegistry::FindDecoder(const std::string& type) const {
    auto it = decoders_.find(type);
    // The pointer goes into a std::map node, so registering other types later does not invalidate
    // it.
    return it == decoders_.end() ? nullptr : &it->second;
}

void AssetTypeRegistry::RegisterInstantiateHook(const std::string& type, InstantiateHook hook) {
    instantiateHooks_[type] = std::move(hook);
}

const InstantiateHook* AssetTypeRegistry::FindInstantiateHook(const std::string& type) const {
    auto it = instantiateHooks_.find(type);
    return it == instantiateHooks_.end() ? nullptr : &it->second;
}

void AssetTypeRegistry::RegisterDataRecordType(const std::string& recordType, DataRecordHook hook) {
    recordHooks_[recordType] = std::move(hook);
}

const DataRecordHook* AssetTypeRegistry::FindDataRecordHook(const std::string& recordType) const {
    auto it = recordHooks_.find(recordType);
    return it == recordHooks_.end() ? nullptr : &it->second;
}

void AssetTypeRegistry::RegisterCompatible(const std::string& a, const std::string& b) {
    // Both orders are stored so that IsCompatible needs one lookup. Pairs do not chain: a with b
    // and b with c does not make a compatible with c.
    compatible_.emplace(a, b);
    compatible_.emplace(b, a);
}

bool AssetTypeRegistry::IsCompatible(const std::string& storedType, const std::string& requestedType) const {
    return storedType == requestedType || compatible_.count({storedType, requestedType}) != 0;
}

std::string AssetTypeRegistry::TypeForExtension(const std::string& ext) {
    static const std::map<std::string, std::string> kTypes = {
        {".prefab", "template"},
        {".asset", "data"},
        {".png", "sprite"},
        {".jpg", "sprite"},
        {".jpeg", "sprite"},
        {".ogg", "audio"},
        {".mat", "material"},
        {".mesh", "mesh"},
        {".anim", "animclip"},
        {".mixer", "mixer"},
        {".shadervariants", "shadervariants"},
        {".txt", "text"},
        {".json", "text"},
        {".lua", "text"},
        {".xml", "text"},
        {".csv", "text"},
        {".md", "text"},
        {".yaml", "text"},
        {".html", "text"},
        {".bytes", "bytes"},
        {".bin", "bytes"},
    };
    // The match is exact, with the dot and in lower case: ".png" gives "sprite", but ".PNG" or
    // "png" falls through to "bytes".
    auto it = kTypes.find(ext);
    return it == kTypes.end() ? "bytes" : it->second;
}

}  // namespace tessary
