#pragma once
// The content build's map step (tessary-pack): every map description "<name>.hexmap.json" in the
// content becomes the map file "<name>.json" beside it (same bundle, type text), and the description
// itself is left out of the package. Enabled by the pack configuration's "extensions":
// {"hexMaps": {}}; a description that does not build fails the build with its reason.
#include <string>

#include "platform/assetpkg/pack/ContentBuilder.h"

namespace tessary {

class HexMapDescriptionStep : public IPackStep {
public:
    static inline const std::string kName = "hexMaps";
    static inline const std::string kSuffix = ".hexmap.json";

    std::string Name() const override { return kName; }
    bool Run(PackContext& context, std::string& error) override;
};

}  // namespace tessary
