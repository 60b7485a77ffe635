#include "platform/assetpkg/AssetObject.h"

#include "platform/assetpkg/PathRules.h"

namespace tessary {

std::string AssetObject::Name() const {
    std::string_view stem = AddressStem(address_);
    const size_t slash = stem.rfind('/');
    if (slash != std::string_view::npos) stem.remove_prefix(slash + 1);
    return std::string(stem);
}

}  // namespace tessary
