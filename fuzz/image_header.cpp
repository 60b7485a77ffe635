// Fuzzes the image decoder of sprite and texture assets (PNG and JPEG): header checks against the size
// limits, then decoding. An image that decodes has the pixels its size says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetTypeRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    static AssetTypeRegistry* registry = [] {
        auto* r = new AssetTypeRegistry();
        RegisterBuiltinAssetDecoders(*r);
        return r;
    }();
    static const AssetDecoder* decoder = registry->FindDecoder("sprite");
    if (!decoder) __builtin_trap();
    std::string payload(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::shared_ptr<AssetObject> asset = (*decoder)(payload, "Assets/Fuzz.png", error);
    if (!asset) {
        if (error.rfind("Assets/Fuzz.png", 0) != 0) __builtin_trap();  // errors name the asset
        return 0;
    }
    const auto* image = dynamic_cast<const ImageAsset*>(asset.get());
    if (!image || image->Width() <= 0 || image->Height() <= 0 || image->Width() > 16384 ||
        image->Height() > 16384 ||
        image->Pixels().size() != static_cast<size_t>(image->Width()) * image->Height() * 4) {
        __builtin_trap();
    }
    return 0;
}
