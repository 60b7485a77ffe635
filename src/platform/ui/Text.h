#pragma once
// Text: a UI graphic showing text laid out by the TextGenerator in its rectangle.
//
// Units: the generator works in pixels; pixelsPerUnit is the canvas's scale factor (1 without a
// canvas), and the mesh divides the generated positions by it (then snaps to pixels when the
// canvas is pixel perfect, by moving every vertex with the first one). One quad per visible glyph.
//
// GetGenerationSettings(extents): font, fontSize, fontStyle, alignment, richText, lineSpacing, best
// fit (resizeTextForBestFit with min and max size), both overflows, the colour, the rect's pivot,
// scaleFactor = pixelsPerUnit, generationExtents = extents; updateBounds off.
//
// Layout (ILayoutElement, priority 0): min 0; preferredWidth = the generator's preferred width for
// zero extents / pixelsPerUnit; preferredHeight = its preferred height for the current width (the
// pixel-adjusted rect's) / pixelsPerUnit; flexible -1. The layout queries use
// cachedTextGeneratorForLayout, the mesh cachedTextGenerator.
//
// A new Text uses Text::DefaultFont() (a shared TestFont of size 14 unless a program set another, as
// tessary-client --font does); setting a null font leaves it without a
// mesh. When a font's texture version changes while a text rebuilds, every other enabled text using
// that font rebuilds too (their texture coordinates are stale).
#include <memory>
#include <string>
#include <string_view>

#include "platform/text/Font.h"
#include "platform/text/TextGenerationSettings.h"
#include "platform/text/TextGenerator.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/MaskableGraphic.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Text : public MaskableGraphic, public ILayoutElement {
    TESSARY_COMPONENT(Text, MaskableGraphic)

public:
    Text();
    ~Text() override;

    static void Reflect(ClassBuilder<Text>& c);

    // The font new texts get: a shared TestFont unless a program chose another.
    static const std::shared_ptr<Font>& DefaultFont();
    // Makes font the one new texts get (null: the shared TestFont again); texts made before keep theirs.
    static void SetDefaultFont(std::shared_ptr<Font> font);

    virtual const std::string& text() const { return text_; }
    // Empty: clears (mesh dirty) unless already empty. Otherwise, when different, stores the text and
    // marks the mesh and the layout dirty.
    virtual void SetText(std::string_view value);

    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { SetLayoutValue(fontSize_, size); }
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style) { SetLayoutValue(fontStyle_, style); }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { SetLayoutValue(alignment_, alignment); }
    bool alignByGeometry() const { return alignByGeometry_; }
    void SetAlignByGeometry(bool value) { SetLayoutValue(alignByGeometry_, value); }
    bool supportRichText() const { return supportRichText_; }
    void SetSupportRichText(bool value) { SetLayoutValue(supportRichText_, value); }
    bool resizeTextForBestFit() const { return resizeTextForBestFit_; }
    void SetResizeTextForBestFit(bool value) { SetLayoutValue(resizeTextForBestFit_, value); }
    int resizeTextMinSize() const { return resizeTextMinSize_; }
    void SetResizeTextMinSize(int size) { SetLayoutValue(resizeTextMinSize_, size); }
    int resizeTextMaxSize() const { return resizeTextMaxSize_; }
    void SetResizeTextMaxSize(int size) { SetLayoutValue(resizeTextMaxSize_, size); }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { SetLayoutValue(horizontalOverflow_, mode); }
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode mode) { SetLayoutValue(verticalOverflow_, mode); }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing) { SetLayoutValue(lineSpacing_, spacing); }

    float pixelsPerUnit() const;
    TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;
    TextGenerator& cachedTextGenerator() { return generator_; }
    TextGenerator& cachedTextGeneratorForLayout() const { return layoutGenerator_; }
    // Lines of the last mesh build.
    int lineCount() const { return generator_.lineCount(); }
    // The font's texture became invalid: drop cached layouts and rebuild.
    void FontTextureChanged();

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPopulateMesh(VertexHelper& vh) override;
    // Lays `value` out with the mesh generator into vh (what OnPopulateMesh does with the text).
    void PopulateFromGenerator(std::string_view value, VertexHelper& vh);
    // The same with the caller's settings (a fitting text that chose its own size).
    void PopulateFromGenerator(std::string_view value, const TextGenerationSettings& settings,
                               VertexHelper& vh);

    template <class T>
    void SetLayoutValue(T& field, const T& value) {
        if (field == value) return;
        field = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    // Set while this text populates its generator: a font texture change then is its own doing.
    bool disableFontTextureRebuiltCallback_ = false;
    std::string text_;

private:
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool alignByGeometry_ = false;
    bool supportRichText_ = true;
    bool resizeTextForBestFit_ = false;
    int resizeTextMinSize_ = 10;
    int resizeTextMaxSize_ = 40;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    float lineSpacing_ = 1.0f;
    TextGenerator generator_;
    mutable TextGenerator layoutGenerator_;
    bool tracked_ = false;
};

}  // namespace tessary
