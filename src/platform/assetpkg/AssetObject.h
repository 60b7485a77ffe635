#pragma once
// Loaded assets. Every decoder of the type registry returns an AssetObject;
// the decoders that need no engine live here (texts, bytes, JSON records,
// images, audio clip facts). Engine modules add their own subclasses (scene
// templates, for instance) through AssetTypeRegistry.
#include <any>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// Assets are always owned by shared pointers (the package's cache, handles, scripts), so an asset
// handed out by reference can give its owner back.
class AssetObject : public std::enable_shared_from_this<AssetObject> {
public:
    virtual ~AssetObject() = default;
    // The full address ("Assets/UI/Login.prefab") and the type it was loaded as ("template").
    const std::string& Address() const { return address_; }
    const std::string& AssetType() const { return type_; }
    // The file name without folder and extension ("Login").
    std::string Name() const;

    // Set once by the package when the asset is decoded.
    void SetIdentity(std::string address, std::string type) {
        address_ = std::move(address);
        type_ = std::move(type);
    }

private:
    std::string address_;
    std::string type_;
};

// "text" and "bytes": the raw content; a text load drops a leading UTF-8 byte order mark.
class TextAsset : public AssetObject {
public:
    explicit TextAsset(std::string content) : content_(std::move(content)) {}
    const std::string& Text() const { return content_; }
    std::span<const uint8_t> Bytes() const {
        return {reinterpret_cast<const uint8_t*>(content_.data()), content_.size()};
    }

private:
    std::string content_;
};

// "data" and the other JSON records ("material", "mesh", "animclip", "mixer", "shadervariants").
// The parsed JSON is kept as is; a data asset whose object names a record type in "$type"
// also carries the typed record built by the hook registered for that type.
class DataAsset : public AssetObject {
public:
    DataAsset(nlohmann::json record, std::string recordType, std::any typed);
    const nlohmann::json& Record() const { return *record_; }
    const std::string& RecordType() const { return recordType_; }
    // The typed record when the hook produced a std::shared_ptr<T>, else null.
    template <class T>
    std::shared_ptr<T> TypedRecord() const {
        const auto* p = std::any_cast<std::shared_ptr<T>>(&typed_);
        return p ? *p : nullptr;
    }

private:
    std::shared_ptr<const nlohmann::json> record_;  // held by pointer: the header needs no JSON library
    std::string recordType_;
    std::any typed_;
};

// "sprite" and "texture": decoded pixels, 8-bit RGBA, rows from the top.
class ImageAsset : public AssetObject {
public:
    ImageAsset(int width, int height, std::vector<uint8_t> rgba)
        : width_(width), height_(height), pixels_(std::move(rgba)) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

// "audio": an Ogg Vorbis clip's facts read from its headers; the encoded bytes are kept.
class AudioClipAsset : public AssetObject {
public:
    AudioClipAsset(int channels, int frequency, uint64_t samples, std::string encoded)
        : channels_(channels), frequency_(frequency), samples_(samples), encoded_(std::move(encoded)) {}
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    uint64_t Samples() const { return samples_; }
    double Length() const { return frequency_ > 0 ? static_cast<double>(samples_) / frequency_ : 0.0; }
    std::span<const uint8_t> EncodedBytes() const {
        return {reinterpret_cast<const uint8_t*>(encoded_.data()), encoded_.size()};
    }

private:
    int channels_;
    int frequency_;
    uint64_t samples_;
    std::string encoded_;
};

}  // namespace tessary
