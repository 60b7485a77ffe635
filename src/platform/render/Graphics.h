#pragma once
// Graphics: the blit of image effects, as a record. Every Blit is appended to the log tests read;
// the destination becomes the active render texture, as engines do.
#include <memory>
#include <vector>

namespace tessary {

class Texture;
class RenderTexture;
class Material;

class Graphics {
public:
    struct BlitRecord {
        const Texture* source = nullptr;
        const RenderTexture* destination = nullptr;  // null: the screen
        const Material* material = nullptr;
        int pass = -1;
    };

    static void Blit(const Texture* source, RenderTexture* destination, const Material* material = nullptr,
                     int pass = -1);
    static const std::vector<BlitRecord>& blitLog();
    static void ClearBlitLog();
};

}  // namespace tessary
