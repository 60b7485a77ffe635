#pragma once
// RawImage: draws a texture (the white texture when none is set) over its rect, with uvRect choosing
// the part of the texture: one quad, uv from uvRect's min to max.
#include <memory>

#include "platform/math/Rect.h"
#include "platform/ui/MaskableGraphic.h"

namespace tessary {

template <class T>
class ClassBuilder;

class RawImage : public MaskableGraphic {
    TESSARY_COMPONENT(RawImage, MaskableGraphic)

public:
    RawImage() = default;

    static void Reflect(ClassBuilder<RawImage>& c);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture);
    const Rect& uvRect() const { return uvRect_; }
    void SetUvRect(const Rect& uvRect);

    std::shared_ptr<Texture> mainTexture() const override;
    // The rect becomes the texture's size times the uvRect size, rounded (anchorMax = anchorMin).
    void SetNativeSize() override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture> texture_;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace tessary
