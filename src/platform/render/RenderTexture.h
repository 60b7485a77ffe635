#pragma once
// RenderTexture: an off-screen target as a state record (size, depth bits, format, sampling,
// created or not), and the pool of temporary render textures.
//
// GetTemporary hands out a free pooled texture whose descriptor (width, height, depth, format,
// colour space, anti-aliasing) matches, else a new one; ReleaseTemporary returns it to the pool.
// A texture handed out is never handed out again until it was released. Released textures stay
// pooled until ReleaseUnusedTemporaries (or ClearTemporaryPool) drops them.
#include <memory>
#include <vector>

#include "platform/render/Texture.h"

namespace tessary {

enum class RenderTextureFormat {
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    Shadowmap = 3,
    RGB565 = 4,
    ARGB4444 = 5,
    ARGB1555 = 6,
    Default = 7,
    ARGB2101010 = 8,
    DefaultHDR = 9,
    ARGBFloat = 11,
    RGFloat = 12,
    RGHalf = 13,
    RFloat = 14,
    RHalf = 15,
    R8 = 16,
};
enum class RenderTextureReadWrite { Default = 0, Linear = 1, sRGB = 2 };

struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    int depthBufferBits = 0;
    RenderTextureFormat colorFormat = RenderTextureFormat::Default;
    RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default;
    int msaaSamples = 1;
    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

class RenderTexture : public Texture {
public:
    // Depth bits are 0, 16, 24 or 32 (others are rounded up, at most 32); anti-aliasing 1, 2, 4 or 8.
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::Default,
                  RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
    explicit RenderTexture(const RenderTextureDescriptor& descriptor);

    int depth() const { return descriptor_.depthBufferBits; }
    RenderTextureFormat format() const { return descriptor_.colorFormat; }
    RenderTextureReadWrite readWrite() const { return descriptor_.readWrite; }
    int antiAliasing() const { return descriptor_.msaaSamples; }
    // Only before Create (or after Release); otherwise logs an error.
    void SetAntiAliasing(int samples);
    void SetSize(int width, int height);
    const RenderTextureDescriptor& descriptor() const { return descriptor_; }

    // The GPU side, as a flag: Create makes it exist (true), Release drops it.
    bool Create();
    void Release();
    bool IsCreated() const { return created_; }
    // Handed out by GetTemporary and not yet released to the pool.
    bool isTemporary() const { return temporary_; }

    // The target rendering goes to when no camera target is set (null: the screen).
    static RenderTexture* active();
    static void SetActive(std::shared_ptr<RenderTexture> texture);

    // ---- the temporary pool
    static std::shared_ptr<RenderTexture> GetTemporary(
        int width, int height, int depthBuffer = 0, RenderTextureFormat format = RenderTextureFormat::Default,
        RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default, int antiAliasing = 1);
    static std::shared_ptr<RenderTexture> GetTemporary(const RenderTextureDescriptor& descriptor);
    // Returns a texture from GetTemporary to the pool; anything else logs an error.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static void ReleaseTemporary(RenderTexture* texture);
    // Pooled textures waiting for reuse / handed out.
    static int temporaryFreeCount();
    static int temporaryInUseCount();
    // Drops every free pooled texture.
    static void ReleaseUnusedTemporaries();
    // Forgets the whole pool (tests).
    static void ClearTemporaryPool();

private:
    static RenderTextureDescriptor Normalise(RenderTextureDescriptor descriptor);

    RenderTextureDescriptor descriptor_;
    bool created_ = false;
    bool temporary_ = false;
};

}  // namespace tessary
