// The decoders that need no engine: texts and bytes, JSON records, PNG/JPEG
// images (stb_image) and Ogg Vorbis clip facts.
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/assetpkg/ImageChecks.h"
#include "platform/assetpkg/OggVorbisInfo.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace tessary {

namespace {

constexpr int kMaxImageSide = 16384;
// 64 * 2^20 is 67108864 pixels, exactly 8192x8192 or 16384x4096. At four bytes each, that is at
// most 256 MiB of RGBA.
constexpr long long kMaxImagePixels = 64LL << 20;

std::span<const uint8_t> View(const std::string& payload) {
    return {reinterpret_cast<const uint8_t*>(payload.data()), payload.size()};
}

std::shared_ptr<AssetObject> DecodeText(std::string& payload, const std::string&, std::string&) {
    // Drops a UTF-8 byte order mark, so EF BB BF 68 69 becomes "hi". A payload shorter than three
    // bytes simply compares unequal.
    if (payload.compare(0, 3, "\xEF\xBB\xBF") == 0) payload.erase(0, 3);
    return std::make_shared<TextAsset>(std::move(payload));
}

// Makes the same asset class as DecodeText but keeps each byte, including a leading byte order
// mark, since binary data may begin with those values.
std::shared_ptr<AssetObject> DecodeBytes(std::string& payload, const std::string&, std::string&) {
    return std::make_shared<TextAsset>(std::move(payload));
}

// Parses the payload into a JSON object and, when "$type" names a registered record type, also
// builds its typed form. A record without "$type", or with a type nobody registered, still loads,
// with the typed value left empty.
std::shared_ptr<AssetObject> DecodeJsonRecord(const AssetTypeRegistry& registry, const std::string& payload,
                                              const std::string& address, std::string& error) {
    nlohmann::json record;
    try {
        record = nlohmann::json::parse(payload);
    } catch (const nlohmann::json::exception& e) {
        error = address + " is not valid JSON: " + e.what();
        return nullptr;
    }
    if (!record.is_object()) {
        error = address + " must hold a JSON object";
        return nullptr;
    }
    std::string recordType;
    std::any typed;
    if (auto it = record.find("$type"); it != record.end()) {
        if (!it->is_string()) {
            error = address + ": \"$type\" must be a text";
            return nullptr;
        }
        recordType = it->get<std::string>();
        if (const DataRecordHook* hook = registry.FindDataRecordHook(recordType)) {
            std::string hookError;
            typed = (*hook)(record, hookError);
            // Only the error text decides failure; an empty result without a message is accepted.
            if (!hookError.empty()) {
                error = address + " (" + recordType + "): " + hookError;
                return nullptr;
            }
        }
    }
    return std::make_shared<DataAsset>(std::move(record), std::move(recordType), std::move(typed));
}

// Checks the container, then the size, and only then decodes to RGBA. Both format checks run on
// each payload before the format is known, so each of them has to let the other format through.
std::shared_ptr<AssetObject> DecodeImage(std::string& payload, const std::string& address,
                                         std::string& error) {
    std::string why;
    if (!PreparePngChunks(payload, why)) {
        error = address + " is not a valid PNG image: " + why;
        return nullptr;
    }
    // The view is taken after PreparePngChunks, which gets the string itself; an earlier view
    // would dangle if the string's buffer changed.
    const std::span<const uint8_t> bytes = View(payload);
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = address + " is too large to be an image";
        return nullptr;
    }
    if (!CheckJpegHuffmanTables(bytes, why)) {
        error = address + " is not a valid JPEG image: " + why;
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    const int length = static_cast<int>(bytes.size());
    // Reads the dimensions without decoding the pixels, so an image over the limits is refused
    // before memory for its pixels is allocated.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = address + " is not a PNG or JPEG image: " + stbi_failure_reason();
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<long long>(width) * height > kMaxImagePixels) {
        error =
            address + " is too large an image (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return nullptr;
    }
    // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
    // count, so the copy below must multiply by 4, not by channels.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) {
        error = address + " cannot be decoded: " + stbi_failure_reason();
        return nullptr;
    }
    // The pixels belong to stb_image and must be freed with its own call, so they are copied
    // first. For a moment both buffers exist, up to 512 MiB at the pixel limit.
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return std::make_shared<ImageAsset>(width, height, std::move(rgba));
}

std::shared_ptr<AssetObject> DecodeAudio(std::string& payload, const std::string& address,
                                         std::string& error) {
    OggVorbisInfo info;
    std::string why;
    if (!ReadOggVorbisInfo(View(payload), info, why)) {
        error = address + ": " + why;
        return nullptr;
    }
    // The clip keeps the Ogg data still compressed; only the channel count, rate and length were
    // read from it. The payload is moved last, after the reader is done with its view.
    return std::make_shared<AudioClipAsset>(info.channels, info.sampleRate, info.samples, std::move(payload));
}

}  // namespace

void RegisterBuiltinAssetDecoders(AssetTypeRegistry& registry) {
    registry.RegisterDecoder("text", DecodeText);
    registry.RegisterDecoder("bytes", DecodeBytes);
    registry.RegisterCompatible("text", "bytes");
    registry.RegisterDecoder("sprite", DecodeImage);
    registry.RegisterDecoder("texture", DecodeImage);
    registry.RegisterCompatible("sprite", "texture");
    registry.RegisterDecoder("audio", DecodeAudio);
    for (const char* type : {"data", "material", "mesh", "animclip", "mixer", "shadervariants"}) {
        registry.RegisterDecoder(
            type, [&registry](std::string& payload, const std::string& address, std::string& error) {
                return DecodeJsonRecord(registry, payload, address, error);
            });
    }
}

}  // namespace tessary
