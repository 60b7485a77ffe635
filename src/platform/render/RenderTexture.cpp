/*
 * Models off-screen targets as records and recycles temporary ones through a process-wide pool.
 * Descriptors are brought to legal values before they are stored or compared, so equal descriptors
 * mean interchangeable textures. A pool entry tracks whether its texture is handed out, while the
 * texture itself carries the created and temporary flags. Once created, a texture keeps its size
 * and sampling until Release clears the created flag.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {
namespace {

// The pool keeps its own share while a texture is handed out, so a caller that merely drops its
// pointer does not free the entry; inUse stays set until ReleaseTemporary.
struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
};

std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}

std::shared_ptr<RenderTexture>& Active() {
    static std::shared_ptr<RenderTexture> active;
    return active;
}

// Rounds up to the next supported depth: 20 becomes 24, 40 is capped at 32, and a negative value
// counts as no depth buffer.
int NormaliseDepth(int bits) {
    if (bits <= 0) return 0;
    if (bits <= 16) return 16;
    if (bits <= 24) return 24;
    return 32;
}

bool ValidSamples(int samples) { return samples == 1 || samples == 2 || samples == 4 || samples == 8; }

}  // namespace

// Repairs bad values instead of failing, so construction always yields a usable record: a request
// for 0x256 logs an error and becomes 1x256, and 3 samples become 1.
RenderTextureDescriptor RenderTexture::Normalise(RenderTextureDescriptor d) {
    if (d.width <= 0 || d.height <= 0) {
        Log::Error(
            Format("RenderTexture: width and height must be larger than 0 (got {0}x{1})", d.width, d.height));
        d.width = std::max(d.width, 1);
        d.height = std::max(d.height, 1);
    }
    d.depthBufferBits = NormaliseDepth(d.depthBufferBits);
    if (!ValidSamples(d.msaaSamples)) {
        Log::Error(Format("RenderTexture: anti-aliasing must be 1, 2, 4 or 8 (got {0})", d.msaaSamples));
        d.msaaSamples = 1;
    }
    return d;
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : RenderTexture(RenderTextureDescriptor{width, height, depth, format, readWrite, 1}) {}

// The base class is initialised before descriptor_, so it starts at 0x0 and gets the normalised
// size in the body.
RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor)
    : Texture(0, 0), descriptor_(Normalise(descriptor)) {
    Texture::SetSize(descriptor_.width, descriptor_.height);
    SetFilterMode(FilterMode::Bilinear);
    SetWrapMode(TextureWrapMode::Clamp);
}

void RenderTexture::SetAntiAliasing(int samples) {
    if (created_) {
        Log::Error("Setting anti-aliasing of already created render texture is not supported!");
        return;
    }
    if (!ValidSamples(samples)) {
        Log::Error(Format("RenderTexture: anti-aliasing must be 1, 2, 4 or 8 (got {0})", samples));
        return;
    }
    descriptor_.msaaSamples = samples;
}

void RenderTexture::SetSize(int width, int height) {
    if (created_) {
        Log::Error("Setting the size of an already created render texture is not supported!");
        return;
    }
    if (width <= 0 || height <= 0) {
        Log::Error(
            Format("RenderTexture: width and height must be larger than 0 (got {0}x{1})", width, height));
        return;
    }
    // The size is held twice, in the descriptor used for pool matching and in the Texture base, so
    // both must change together.
    descriptor_.width = width;
    descriptor_.height = height;
    Texture::SetSize(width, height);
}

bool RenderTexture::Create() {
    created_ = true;
    return true;
}

void RenderTexture::Release() { created_ = false; }

// The raw pointer is kept alive by the share in Active(), which lasts until SetActive replaces it.
RenderTexture* RenderTexture::active() { return Active().get(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { Active() = std::move(texture); }

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                                           RenderTextureFormat format,
                                                           RenderTextureReadWrite readWrite,
                                                           int antiAliasing) {
    return GetTemporary(RenderTextureDescriptor{width, height, depthBuffer, format, readWrite, antiAliasing});
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(const RenderTextureDescriptor& requested) {
    // Pooled descriptors are already normalised, so the request must be too: a request for depth
    // 20 finds a pooled 24-bit texture only after rounding.
    const RenderTextureDescriptor descriptor = Normalise(requested);
    for (PoolEntry& entry : Pool()) {
        if (!entry.inUse && entry.texture->descriptor_ == descriptor) {
            entry.inUse = true;
            entry.texture->temporary_ = true;
            // A pooled texture may have had Release called on it, so the created flag is set again
            // before it is handed out.
            entry.texture->Create();
            return entry.texture;
        }
    }
    auto texture = std::make_shared<RenderTexture>(descriptor);
    // The number is the pool size plus one, so the first is "TempBuffer 1". Numbers can repeat
    // after the pool shrinks; the name is a label, not a key.
    texture->SetName("TempBuffer " + std::to_string(Pool().size() + 1));
    texture->temporary_ = true;
    texture->Create();
    Pool().push_back({texture, true});
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    ReleaseTemporary(texture.get());
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    for (PoolEntry& entry : Pool()) {
        // Entries are matched by object identity, as several pooled textures can share one
        // descriptor.
        if (entry.texture.get() != texture) continue;
        if (!entry.inUse) {
            Log::Error(Format("RenderTexture.ReleaseTemporary: '{0}' was already released", texture->name()));
            return;
        }
        entry.inUse = false;
        // The created flag is left alone, so a released texture still counts as created while it
        // waits for reuse.
        texture->temporary_ = false;
        return;
    }
    Log::Error(
        Format("RenderTexture.ReleaseTemporary: '{0}' was not obtained from GetTemporary", texture->name()));
}

int RenderTexture::temporaryFreeCount() {
    return static_cast<int>(
        std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return !e.inUse; }));
}

int RenderTexture::temporaryInUseCount() {
    return static_cast<int>(
        std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.inUse; }));
}

// Calls Release on each free texture before erasing its entry, because erasing drops only the
// pool's share: someone still holding the texture then sees it as not created. Textures in use are
// untouched.
void RenderTexture::ReleaseUnusedTemporaries() {
    auto& pool = Pool();
    for (PoolEntry& entry : pool) {
        if (!entry.inUse) entry.texture->Release();
    }
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return !e.inUse; }),
               pool.end());
}

// Also forgets textures still in use. Their holders keep them, no longer marked temporary, and
// passing one to ReleaseTemporary afterwards logs an error because its entry is gone.
void RenderTexture::ClearTemporaryPool() {
    for (PoolEntry& entry : Pool()) entry.texture->temporary_ = false;
    Pool().clear();
}

}  // namespace tessary
