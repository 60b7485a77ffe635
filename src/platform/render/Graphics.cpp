/*
 * Keeps blits in one process-wide list instead of drawing: each call appends what it was given,
 * and the list grows until it is cleared.
 */
#include "platform/render/Graphics.h"

#include "platform/render/RenderTexture.h"

namespace tessary {
namespace {

// A function-local static is built on first use, so a blit during another file's static
// initialisation still finds a constructed list.
std::vector<Graphics::BlitRecord>& Log() {
    static std::vector<Graphics::BlitRecord> log;
    return log;
}

}  // namespace

// The record holds raw pointers and owns nothing. A null destination is logged but has nothing to
// create; one already created is left as it is.
void Graphics::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass) {
    Log().push_back({source, destination, material, pass});
    if (destination && !destination->IsCreated()) destination->Create();
}

const std::vector<Graphics::BlitRecord>& Graphics::blitLog() { return Log(); }
void Graphics::ClearBlitLog() { Log().clear(); }

}  // namespace tessary
