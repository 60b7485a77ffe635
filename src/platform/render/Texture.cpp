/*
 * Holds texture sizes and an optional pixel array in memory. The array is either empty or exactly
 * width * height long, stored row by row, and the methods that write pixels or resize the image
 * keep it so. Reading and writing both rely on this for their index.
 */
#include "platform/render/Texture.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {
namespace {

int gNextTextureId = 1;

int ValidSize(int value, const char* what) {
    if (value >= 0) return value;
    Log::Error(Format("Texture: {0} must not be negative (got {1})", what, value));
    return 0;
}

}  // namespace

Texture::Texture(int width, int height) : instanceId_(gNextTextureId++) { SetSize(width, height); }

// Leaves any pixels alone, so a resize must also drop them, as Reinitialize does.
void Texture::SetSize(int width, int height) {
    width_ = ValidSize(width, "width");
    height_ = ValidSize(height, "height");
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height), format_(format) {
    if (mipChain) {
        // Uses the accessors because the parameters may be negative, while the stored sizes are
        // not. For 256x64 the larger side is halved 8 times to reach 1, giving 9 levels.
        int largest = std::max(this->width(), this->height());
        mipmapCount_ = 1;
        while (largest > 1) {
            largest /= 2;
            ++mipmapCount_;
        }
    }
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // A zero size must return here, as clamp would otherwise get an upper bound of -1, below its
    // lower bound.
    if (pixels_.empty() || width() == 0 || height() == 0) return {};
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) +
                   static_cast<std::size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    // Writes outside the image are ignored, not clamped as reads are.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    if (pixels_.empty())
        pixels_.assign(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()), {});
    // In an image 4 wide, pixel (1, 2) is at index 2 * 4 + 1 = 9. Widening before the
    // multiplication avoids int overflow.
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)] =
        Color32(color);
}

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    const std::size_t expected = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
    if (pixels.size() != expected) {
        Log::Error(
            Format("Texture2D.SetPixels32: {0} pixels given, the texture has {1}", pixels.size(), expected));
        return false;
    }
    pixels_ = pixels;
    return true;
}

void Texture2D::Reinitialize(int width, int height) {
    SetSize(width, height);
    pixels_.clear();
}

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    // Built on the first call and then shared, so a change made to it shows for every user. The 16
    // pixels must match the 4x4 size, or SetPixels32 refuses them.
    static const std::shared_ptr<Texture2D> white = [] {
        auto texture = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
        texture->SetName("White");
        texture->SetPixels32(std::vector<Color32>(16, Color32(255, 255, 255, 255)));
        return texture;
    }();
    return white;
}

}  // namespace tessary
