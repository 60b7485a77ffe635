/*
 * Turns a string, a font and layout settings into glyph quads, and answers the layout system's
 * size queries. Setters only mark the mesh or layout dirty; the later mesh build runs one
 * generator and scales its pixels to canvas units, while preferred sizes come from a second
 * generator. Enabled texts are also listed by font in one process-wide tracker. After a text
 * populates, the tracker compares the font's texture version and tells the listed texts when it
 * has moved on.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "platform/reflect/ClassBuilder.h"
#include "platform/text/TestFont.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// The enabled texts of each font and the font texture version they were built with.
struct FontTracker {
    // An entry exists only while it holds at least one text: Track creates it with its first text
    // and Untrack erases it with its last.
    struct Entry {
        unsigned version = 0;
        std::vector<Text*> texts;
    };
    // Keyed by address without owning the font. The key stays valid because each tracked text
    // holds the font itself and is untracked before it lets go.
    std::unordered_map<const Font*, Entry> fonts;

    // Leaked on purpose: texts may be disabled while static objects are being destroyed.
    static FontTracker& Instance() {
        static auto* tracker = new FontTracker();
        return *tracker;
    }
    void Track(Text& text) {
        const Font* font = text.font().get();
        if (!font) return;
        Entry& e = fonts[font];
        // Only the first text records the version. If the entry holds 3 and the font is at 4 when
        // a second text joins, 3 stays, so the next Check still notifies the earlier text.
        if (e.texts.empty()) e.version = font->textureVersion();
        if (std::find(e.texts.begin(), e.texts.end(), &text) == e.texts.end()) e.texts.push_back(&text);
    }
    // Takes the font the text was registered under. A null font finds no entry, since Track stores
    // none for it.
    void Untrack(Text& text, const Font* font) {
        auto it = fonts.find(font);
        if (it == fonts.end()) return;
        auto& texts = it->second.texts;
        texts.erase(std::remove(texts.begin(), texts.end(), &text), texts.end());
        if (texts.empty()) fonts.erase(it);
    }
    // After a populate: a changed texture version invalidates every other text of the font.
    void Check(const Font* font) {
        auto it = fonts.find(font);
        if (it == fonts.end() || it->second.version == font->textureVersion()) return;
        // Recorded before the notifications: a notified text that rebuilds at once and comes back
        // into Check then returns early, unless the texture changed yet again.
        it->second.version = font->textureVersion();
        // Works on a copy, because a callback may track or untrack texts and so change the vector
        // or erase the entry. Handles let the loop skip a text destroyed by an earlier callback.
        std::vector<Handle<Text>> texts(it->second.texts.begin(), it->second.texts.end());
        for (const auto& h : texts) {
            if (Text* t = h.TryGet()) t->FontTextureChanged();
        }
    }
};

}  // namespace

namespace {
const std::shared_ptr<Font>& SharedTestFont() {
    static const std::shared_ptr<Font> font = std::make_shared<TestFont>(14);
    return font;
}
std::shared_ptr<Font>& ChosenDefaultFont() {
    static std::shared_ptr<Font> font;
    return font;
}
}  // namespace

const std::shared_ptr<Font>& Text::DefaultFont() {
    const std::shared_ptr<Font>& chosen = ChosenDefaultFont();
    return chosen ? chosen : SharedTestFont();
}

void Text::SetDefaultFont(std::shared_ptr<Font> font) { ChosenDefaultFont() = std::move(font); }

Text::Text() : font_(DefaultFont()) {}

Text::~Text() = default;

// ---- lifecycle

void Text::OnEnable() {
    MaskableGraphic::OnEnable();
    // While disabled the text was not tracked, so it may have missed a texture change; its cached
    // glyphs can't be relied on.
    generator_.Invalidate();
    FontTracker::Instance().Track(*this);
    tracked_ = true;
}

void Text::OnDisable() {
    if (tracked_) FontTracker::Instance().Untrack(*this, font_.get());
    tracked_ = false;
    MaskableGraphic::OnDisable();
}

// ---- settings

void Text::SetText(std::string_view value) {
    if (value.empty()) {
        if (text_.empty()) return;
        text_.clear();
        SetVerticesDirty();
    } else if (text_ != value) {
        text_ = std::string(value);
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

void Text::SetFont(std::shared_ptr<Font> font) {
    if (font_ == font) return;
    // Must run before font_ is replaced, as the tracker finds the text under the old font. A
    // disabled text skips both steps and is tracked under its new font when enabled.
    if (tracked_) FontTracker::Instance().Untrack(*this, font_.get());
    font_ = std::move(font);
    if (tracked_) FontTracker::Instance().Track(*this);
    generator_.Invalidate();
    layoutGenerator_.Invalidate();
    SetAllDirty();
}

void Text::FontTextureChanged() {
    // A rebuild of the atlas caused by this very text is already reflected in what it is building.
    if (disableFontTextureRebuiltCallback_) return;
    generator_.Invalidate();
    layoutGenerator_.Invalidate();
    // The caches are dropped even for an inactive text, so its next use generates afresh; only the
    // rebuild is skipped.
    if (!IsActive()) return;
    CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this);
    // Another text's populate can lead here in the middle of a registry pass. The geometry is then
    // rebuilt on the spot instead of being marked dirty.
    if (registry && (registry->IsRebuildingGraphics() || registry->IsRebuildingLayout())) {
        UpdateGeometryNow();
    } else {
        SetAllDirty();
    }
}

float Text::pixelsPerUnit() const {
    const Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const {
    TextGenerationSettings s;
    s.generationExtents = extents;
    s.fontSize = fontSize_;
    s.resizeTextMinSize = resizeTextMinSize_;
    s.resizeTextMaxSize = resizeTextMaxSize_;
    s.textAnchor = alignment_;
    s.scaleFactor = pixelsPerUnit();
    s.color = color_;
    s.font = font_;
    // Without a RectTransform there is no pivot to read, so the centre is used.
    s.pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f);
    s.richText = supportRichText_;
    s.lineSpacing = lineSpacing_;
    s.fontStyle = fontStyle_;
    s.resizeTextForBestFit = resizeTextForBestFit_;
    s.updateBounds = false;
    s.horizontalOverflow = horizontalOverflow_;
    s.verticalOverflow = verticalOverflow_;
    return s;
}

// ---- layout

float Text::preferredWidth() const {
    if (!font_) return 0.0f;
    const TextGenerationSettings s = GetGenerationSettings(Vector2::zero());
    // With a scale factor of 2, a generated width of 200 pixels is reported as 100 units.
    return layoutGenerator_.GetPreferredWidth(text_, s) / pixelsPerUnit();
}

float Text::preferredHeight() const {
    if (!font_) return 0.0f;
    // Wrapping makes the height depend on the width, so the answer holds only for the width at the
    // time of the call.
    const TextGenerationSettings s = GetGenerationSettings(Vector2(GetPixelAdjustedRect().width, 0.0f));
    return layoutGenerator_.GetPreferredHeight(text_, s) / pixelsPerUnit();
}

// ---- mesh

void Text::OnPopulateMesh(VertexHelper& vh) { PopulateFromGenerator(text(), vh); }

void Text::PopulateFromGenerator(std::string_view value, VertexHelper& vh) {
    const RectTransform* rt = rectTransform();
    PopulateFromGenerator(value, GetGenerationSettings(rt ? rt->rect().size() : Vector2::zero()), vh);
}

void Text::PopulateFromGenerator(std::string_view value, const TextGenerationSettings& s, VertexHelper& vh) {
    // Cleared first, so a null font or a text without vertices leaves an empty mesh rather than
    // the previous one.
    vh.Clear();
    if (!font_) return;
    // This text is usually in the tracker's list too. The flag must cover both Populate and Check,
    // or Check would make it invalidate the generator it has just filled.
    disableFontTextureRebuiltCallback_ = true;
    generator_.Populate(value, s);
    FontTracker::Instance().Check(font_.get());
    disableFontTextureRebuiltCallback_ = false;

    const auto& verts = generator_.verts();
    if (verts.empty()) return;
    const float unitsPerPixel = 1.0f / pixelsPerUnit();
    Vector2 roundingOffset = Vector2(verts[0].position.x, verts[0].position.y) * unitsPerPixel;
    // The shift that snaps the first vertex is applied to all, which keeps the glyph spacing. At
    // scale 2, x = 5.4 pixels becomes 2.7 units; if that snaps to 2.5, every vertex moves by -0.2.
    roundingOffset = PixelAdjustPoint(roundingOffset) - roundingOffset;
    const bool offset = !roundingOffset.Equals(Vector2::zero());
    std::array<UIVertex, 4> quad;
    for (std::size_t i = 0; i < verts.size(); ++i) {
        // i & 3 is i modulo 4: the buffer is reused and emitted at indices 3, 7, 11 and so on.
        // With 10 vertices two quads come out and the last two vertices are dropped.
        UIVertex& v = quad[i & 3];
        v = verts[i];
        v.position = v.position * unitsPerPixel;
        if (offset) {
            v.position.x += roundingOffset.x;
            v.position.y += roundingOffset.y;
        }
        if ((i & 3) == 3) vh.AddUIVertexQuad(quad);
    }
}

// ---- reflection
void Text::Reflect(ClassBuilder<Text>& c) {
    using ui_detail::kSetting;
    c.Doc("Text laid out by the text generator in its rectangle.");
    c.Property("font", &Text::font, &Text::SetFont).Usage(kSetting);
    c.Property("fontSize", &Text::fontSize, &Text::SetFontSize).Usage(kSetting);
    c.Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle).Usage(kSetting);
    c.Property("alignment", &Text::alignment, &Text::SetAlignment).Usage(kSetting);
    c.Property("alignByGeometry", &Text::alignByGeometry, &Text::SetAlignByGeometry).Usage(kSetting);
    c.Property("supportRichText", &Text::supportRichText, &Text::SetSupportRichText).Usage(kSetting);
    c.Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit)
        .Usage(kSetting);
    c.Property("resizeTextMinSize", &Text::resizeTextMinSize, &Text::SetResizeTextMinSize).Usage(kSetting);
    c.Property("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize).Usage(kSetting);
    c.Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow).Usage(kSetting);
    c.Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow).Usage(kSetting);
    c.Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing).Usage(kSetting);
    // SetText takes a string_view but text() returns a string, so the lambdas give both accessors
    // the same type. The calls stay virtual, so an override in a derived class is used.
    c.Property(
         "text", +[](const Text& t) { return t.text(); },
         +[](Text& t, const std::string& v) { t.SetText(v); })
        .Usage(kSetting);
    c.Property("pixelsPerUnit", &Text::pixelsPerUnit);
    c.Property("preferredWidth", &Text::preferredWidth);
    c.Property("preferredHeight", &Text::preferredHeight);
    c.Property("minWidth", &Text::minWidth);
    c.Property("minHeight", &Text::minHeight);
    c.Property("flexibleWidth", &Text::flexibleWidth);
    c.Property("flexibleHeight", &Text::flexibleHeight);
    c.Property("lineCount", &Text::lineCount);
    c.Method("FontTextureChanged", &Text::FontTextureChanged);
}

}  // namespace tessary
