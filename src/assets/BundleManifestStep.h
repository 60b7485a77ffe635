#pragma once
// The content build's bundle-name manifest step (tessary-pack): every content folder that holds files
// becomes one bundle of ResourcesManager, named from its path below "Assets/" (MakeBundleName), and
// the step adds the manifest as the generated data asset "Assets/<assetDir>/AssetBundleManifest.asset"
// (AssetBundleManifest.h). A folder depends on the folders its JSON assets (templates, data assets,
// materials, ...) refer into, by address or by a unique address without extension. Two folders whose
// names differ only in case, or folders that refer to each other in a cycle, fail the build.
//
// Pack configuration ("extensions"; the step does nothing without its section):
//
//   "bundleManifest": {
//     "bundle": "bundlemanifest",   // the package bundle that holds the manifest (default shown)
//     "tags": ["Base"],             // its tags when the step creates it (default ["Base"])
//     "extName": ".vexa3d",         // the bundle name extension (ApplicationConst.ExtName)
//     "assetDir": "StreamingAssets" // the manifest bundle's folder (ApplicationConst.AssetDir)
//   }
#include <string>

#include "assets/AssetBundleManifest.h"
#include "platform/assetpkg/pack/ContentBuilder.h"

namespace tessary {

class BundleManifestStep : public IPackStep {
public:
    static inline const std::string kName = "bundleManifest";

    std::string Name() const override { return kName; }
    bool Run(PackContext& context, std::string& error) override;

    // The manifest of the planned content (the folder `assetDir` left out); false with `error`.
    static bool BuildManifest(const ContentPlan& plan, const std::string& extName,
                              const std::string& assetDir, AssetBundleManifest& manifest, std::string& error);
};

}  // namespace tessary
