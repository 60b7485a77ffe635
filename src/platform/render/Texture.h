#pragma once
// Textures as state records: sizes, sampling settings and (for Texture2D) optional pixels. Nothing
// is uploaded or drawn. Textures are shared assets: hold them by std::shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace tessary {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7, R8 = 63 };

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    int anisoLevel() const { return anisoLevel_; }
    void SetAnisoLevel(int level) { anisoLevel_ = level; }
    // Unique per texture for the process run.
    int GetInstanceID() const { return instanceId_; }

protected:
    Texture(int width, int height);
    void SetSize(int width, int height);

private:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    int anisoLevel_ = 1;
    int instanceId_ = 0;
};

// A 2D image. Pixels are kept only when given or written (SetPixel/SetPixels); rows start at the
// bottom, as texture coordinates do.
class Texture2D : public Texture {
public:
    // Negative sizes log an error and become 0.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

    TextureFormat format() const { return format_; }
    int mipmapCount() const { return mipmapCount_; }
    bool hasPixels() const { return !pixels_.empty(); }
    // Transparent black where no pixels were given; coordinates outside the image are clamped.
    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return Color(GetPixel32(x, y)); }
    void SetPixel(int x, int y, const Color& color);
    // width * height pixels, bottom row first; another count logs an error and changes nothing.
    bool SetPixels32(const std::vector<Color32>& pixels);
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    // Counts uploads (a record for tests; there is no GPU).
    void Apply() { ++applyCount_; }
    int applyCount() const { return applyCount_; }
    // Resizes and drops the pixels.
    void Reinitialize(int width, int height);

    // A shared 4x4 white texture (the default texture of UI graphics).
    static const std::shared_ptr<Texture2D>& whiteTexture();

private:
    TextureFormat format_;
    int mipmapCount_ = 1;
    std::vector<Color32> pixels_;
    int applyCount_ = 0;
};

}  // namespace tessary
