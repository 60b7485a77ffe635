/*
 * Derives an asset's short name from its address and builds the JSON-backed asset.
 */
#include "platform/assetpkg/AssetObject.h"

#include <nlohmann/json.hpp>

#include "platform/assetpkg/PathRules.h"

namespace tessary {

std::string AssetObject::Name() const {
    // "Assets/UI/Login.prefab" has the stem "Assets/UI/Login"; cutting through the last slash
    // leaves "Login". A stem without a slash is kept whole.
    std::string_view stem = AddressStem(address_);
    const size_t slash = stem.rfind('/');
    if (slash != std::string_view::npos) stem.remove_prefix(slash + 1);
    return std::string(stem);
}

DataAsset::DataAsset(nlohmann::json record, std::string recordType, std::any typed)
    : record_(std::make_shared<const nlohmann::json>(std::move(record))),
      recordType_(std::move(recordType)),
      typed_(std::move(typed)) {}

}  // namespace tessary
