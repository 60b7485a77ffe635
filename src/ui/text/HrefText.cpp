/*
 * Shows a text with links: it converts the raw text, lays out the result, underlines the links and
 * turns clicks on them into events. Convert fills m_OutputText and the link records, whose vertex
 * ranges only fit a mesh built from that same output. Each mesh build then derives the boxes from
 * those ranges, and both the underlines and the tap test read the boxes. Records are replaced on
 * every conversion and come without boxes, so a link can be tapped only after the next mesh build.
 */
#include "ui/text/HrefText.h"

#include <algorithm>
#include <cmath>

#include "platform/events/PointerEventData.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "ui/text/HrefConversion.h"

namespace tessary {

// Copies of the patterns for reflection. Conversion uses the HrefConversion constants directly,
// not these strings.
const std::string HrefText::m_RegexTag(HrefConversion::kLinkPattern);
const std::string HrefText::m_QuadRegexTag(HrefConversion::kQuadPattern);

// ---- lifecycle

void HrefText::Awake() {
    Text::Awake();
    // Converts the text the component already holds; later texts are converted by SetText.
    BuildLineInfo();
    Convert();
    Invoke([this] { SetVerticesDirty(); }, 0.2);
}

void HrefText::OnEnable() {
    // The converted text relies on colour tags being read as markup; with rich text off they would
    // be drawn as characters.
    SetSupportRichText(true);
    Text::OnEnable();
}

// Works on a snapshot: after a change to one of the m_HrefLine* fields this has to be called
// again, and the mesh rebuilt, before the underline changes. The offset ratio is set to 0 here,
// unlike the LineInfo default, so an underline starts exactly at the left edge of its box.
void HrefText::BuildLineInfo() {
    m_HrefLineInfo = LineInfo{};
    m_HrefLineInfo.m_LineOffset = m_HrefLineOffset;
    m_HrefLineInfo.m_LineHeight = m_HrefLineHeight;
    m_HrefLineInfo.m_SingleLineLength = m_HrefLineLength;
    m_HrefLineInfo.m_BrokenLineRario = m_HrefLineRario;
    m_HrefLineInfo.m_SingleLineRatio = 1.2f;
    m_HrefLineInfo.m_LineRatio = 0.1f;
    m_HrefLineInfo.m_OffsetRatio = 0.0f;
}

// ---- text

void HrefText::SetText(std::string_view value) {
    if (value.empty()) {
        if (text_.empty()) return;
        // This branch stores the empty text itself instead of calling Text::SetText, so it also
        // has to mark the vertices dirty. Convert drops the old link records along with the text.
        text_.clear();
        Convert();
        SetVerticesDirty();
        return;
    }
    // An equal text is not converted again, so a change of text colour or of the length setting
    // reaches the links only with the next different text.
    if (text_ == value) return;
    // The base class stores the text first, because the conversion reads it back through text().
    Text::SetText(value);
    Convert();
}

void HrefText::Convert() { m_OutputText = GetOutputText(); }

// Returns the converted text but replaces the link records and isHaveHref as a side effect.
// Storing the result in m_OutputText is left to Convert; a caller that ignores it may leave
// records that do not fit the text being shown.
std::string HrefText::GetOutputText() {
    m_HrefInfos.clear();
    isHaveHref = false;
    const std::string& raw = text();
    if (raw.empty()) return {};

    // Measures the raw text, tags included. The size of the whole text is only the fallback; the
    // first character and the first line replace it when the layout has them. Dividing by
    // pixelsPerUnit turns generator pixels into local units. Without a font both fields keep their
    // former values, and the conversion still runs.
    if (font()) {
        const RectTransform* rt = rectTransform();
        const TextGenerationSettings s = GetGenerationSettings(rt ? rt->rect().size() : Vector2::zero());
        TextGenerator& layout = cachedTextGeneratorForLayout();
        const float ppu = pixelsPerUnit();
        CharWidth = layout.GetPreferredWidth(raw, s) / ppu;
        if (layout.characterCount() > 0) CharWidth = layout.characters()[0].charWidth / ppu;
        CharHeight = layout.GetPreferredHeight(raw, s) / ppu;
        if (layout.lineCount() > 0) CharHeight = layout.lines()[0].height / ppu;
    }

    std::string output;
    // Read for every conversion, so a changed setting counts from the next one on.
    const std::size_t limit = HrefConversion::MaxLengthSetting();
    switch (HrefConversion::Convert(raw, color(), supportRichText(), limit, output, m_HrefInfos)) {
        case HrefConversion::Outcome::Converted:
            break;
        case HrefConversion::Outcome::TooLong:
            Log::WarningF("HrefText: a text of {0} bytes is longer than {1} ({2}); it is shown without links",
                          raw.size(), HrefConversion::kMaxLengthKey, limit);
            break;
        case HrefConversion::Outcome::PatternFailed:
            Log::WarningF("HrefText: the link search gave up on a text of {0} bytes ({1}); it is shown without links",
                          raw.size(), HrefConversion::LastPatternError());
            break;
    }
    isHaveHref = !m_HrefInfos.empty();
    return output;
}

// ---- layout

namespace {

// Only the direct parent is looked at, and a disabled group counts as none.
const HorizontalOrVerticalLayoutGroup* ParentGroup(const Component& c) {
    const Transform* parent = c.transform()->parent();
    if (!parent) return nullptr;
    const auto* group = parent->sceneObject()->GetComponent<HorizontalOrVerticalLayoutGroup>();
    return group && group->enabled() ? group : nullptr;
}

const ContentSizeFitter* Fitter(const Component& c) {
    const auto* fitter = c.sceneObject()->GetComponent<ContentSizeFitter>();
    return fitter && fitter->enabled() ? fitter : nullptr;
}

}  // namespace

// Gives the natural width when a group, a fitter or overflow mode asks for it, and otherwise the
// smaller of natural and current width. With a current width of 200, a natural 120 gives 120 and a
// natural 300 gives 200, so the text wraps instead of growing.
float HrefText::preferredWidth() const {
    if (!font()) return 0.0f;
    const float w =
        cachedTextGeneratorForLayout().GetPreferredWidth(m_OutputText, GetGenerationSettings(Vector2::zero())) /
        pixelsPerUnit();
    const RectTransform* rt = rectTransform();
    const float current = rt ? rt->sizeDelta().x : 0.0f;
    const auto* group = ParentGroup(*this);
    const auto* fitter = Fitter(*this);
    if ((group && group->childControlWidth()) ||
        (fitter && fitter->horizontalFit() == ContentSizeFitter::FitMode::PreferredSize) || w < current ||
        horizontalOverflow() == HorizontalWrapMode::Overflow)
        return w;
    return current;
}

// Same rule as preferredWidth, for the height. The text is measured at the present rect width,
// because the number of lines depends on where it wraps.
float HrefText::preferredHeight() const {
    if (!font()) return 0.0f;
    const RectTransform* rt = rectTransform();
    const Vector2 size = rt ? rt->rect().size() : Vector2::zero();
    const float h = cachedTextGeneratorForLayout().GetPreferredHeight(m_OutputText,
                                                                      GetGenerationSettings(Vector2(size.x, 0.0f))) /
                    pixelsPerUnit();
    const float current = rt ? rt->sizeDelta().y : 0.0f;
    const auto* group = ParentGroup(*this);
    const auto* fitter = Fitter(*this);
    if ((group && group->childControlHeight()) ||
        (fitter && fitter->verticalFit() == ContentSizeFitter::FitMode::PreferredSize) || h < current ||
        verticalOverflow() == VerticalWrapMode::Overflow)
        return h;
    return current;
}

// ---- mesh

void HrefText::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    // Cleared before the early returns, so a text that draws nothing keeps no tappable areas from
    // an earlier build.
    for (HrefInfo& link : m_HrefInfos) link.boxes.clear();
    if (!font()) return;
    // The link ranges count from vertex 0, so the text has to go into the emptied helper before
    // anything else.
    PopulateFromGenerator(m_OutputText, vh);
    if (vh.currentVertCount() == 0) return;
    // The vertices of the text are copied now: underline quads are appended to vh below.
    const std::vector<UIVertex> glyphs = vh.vertices();
    ComputeBoxes(glyphs);
    DrawUnderlines(vh);
}

void HrefText::ComputeBoxes(const std::vector<UIVertex>& vertices) {
    const int count = static_cast<int>(vertices.size());
    for (HrefInfo& link : m_HrefInfos) {
        link.boxes.clear();
        // A link that starts beyond the generated vertices gets no box, and one that is cut off is
        // measured up to the last vertex there is.
        if (link.startIndex < 0 || link.startIndex >= count) continue;
        const auto at = [&](int i) { return Vector2(vertices[i].position.x, vertices[i].position.y); };
        Vector2 min = at(link.startIndex);
        Vector2 max = min;
        for (int i = link.startIndex + 1; i < link.endIndex && i < count; ++i) {
            const Vector2 p = at(i);
            const Vector2 prev = at(i - 1);
            // Both tests are needed. Going from the last vertex of one line at (90, -20) to the
            // first of the next at (0, -24) lowers x and y and starts a box, while a step along
            // the bottom edge of a glyph lowers x alone.
            if (prev.x > p.x && prev.y > p.y) {
                link.boxes.emplace_back(min.x, min.y, max.x - min.x, max.y - min.y);
                min = max = p;
            } else {
                min = Vector2(std::min(min.x, p.x), std::min(min.y, p.y));
                max = Vector2(std::max(max.x, p.x), std::max(max.y, p.y));
            }
        }
        // The loop stores a box only when the next one begins, so the last one is stored here.
        link.boxes.emplace_back(min.x, min.y, max.x - min.x, max.y - min.y);
    }
}

void HrefText::DrawUnderlines(VertexHelper& vh) {
    if (m_HrefInfos.empty()) return;
    const RectTransform* rt = rectTransform();
    // A generator of its own keeps the layout of "_" apart from that of the text. Its quad
    // supplies the vertex data other than position and colour.
    underlineGenerator_.Populate("_", GetGenerationSettings(rt ? rt->rect().size() : Vector2::zero()));
    const std::vector<UIVertex>& templates = underlineGenerator_.verts();
    if (templates.size() < 4) return;
    const LineInfo& li = m_HrefLineInfo;
    const float L = li.m_SingleLineLength;
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths;
    // L is a divisor below.
    if (!(L > 0.0f) || !std::isfinite(L)) return;
    for (const HrefInfo& link : m_HrefInfos) {
        for (const Rect& box : link.boxes) {
            currentLineLength = 0.0f;
            const float segments = std::ceil(box.width / L);
            if (!(segments > 0.0f)) continue;
            // The cap is applied while the count is still a float, since a huge count would not
            // fit the cast to int. When it cuts the count, remaining exceeds L, so the last
            // segment keeps its full length and the underline ends before the box does.
            const int n = static_cast<int>(std::min<float>(segments, kMaxUnderlineSegments));
            const float f = n == 1 ? li.m_SingleLineRatio : li.m_SingleLineRatio + li.m_LineRatio;
            const float remaining = box.width - L * static_cast<float>(n - 1);
            // With a box 25 wide, L 10 and the default ratios, n is 3, f is 1.3 and remaining is
            // 5. The segments run from 0 to 13, from 8.5 to 21.5 and, with u = 5 - 1.95 = 3.05,
            // from about 19.5 to 23.5, so they overlap and stay inside the box.
            for (int j = 0; j < n; ++j) {
                float u = L;
                if (j == n - 1 && remaining < L) u = std::max(0.0f, remaining - 1.5f * f);
                // Later segments move back by half of their extra stretch, which spreads the
                // overlap over both ends; the first one has no neighbour on its left.
                const float shift = j == 0 ? li.m_OffsetRatio : (f - 1.0f) * 0.5f;
                const float left = box.x + currentLineLength - shift * u;
                // box.y is the bottom edge and the thickness grows downwards: with the default
                // offset 1 and height 4 the line reaches from 1 above that edge to 3 below it.
                const float top = box.y + li.m_LineOffset;
                const float width = f * u * li.m_BrokenLineRario;
                const Vector3 corners[4] = {{left, top, 0.0f},
                                            {left + width, top, 0.0f},
                                            {left + width, top - li.m_LineHeight, 0.0f},
                                            {left, top - li.m_LineHeight, 0.0f}};
                for (int k = 0; k < 4; ++k) {
                    m_TempVerts[k] = templates[k];
                    m_TempVerts[k].position = corners[k];
                    m_TempVerts[k].color = link.color;
                }
                vh.AddUIVertexQuad(m_TempVerts);
                // Advances by the unstretched length, not by the drawn width; the difference is
                // the overlap, or the gap when m_BrokenLineRario is small.
                currentLineLength += u;
            }
        }
    }
}

// ---- taps

void HrefText::OnPointerClick(PointerEventData& eventData) {
    if (!isHaveHref) return;
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Vector2 local;
    // The boxes are in the text's local space, so the screen point has to be converted first; a
    // click that cannot be converted is dropped.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return;
    ClickAt(local);
}

bool HrefText::ClickAt(const Vector2& localPoint) {
    if (!isHaveHref) return false;
    for (const HrefInfo& link : m_HrefInfos) {
        for (const Rect& box : link.boxes) {
            if (box.Contains(localPoint)) {
                // Copies: a listener may change the text, and with it the records.
                const std::string id = link.id, name = link.name, url = link.url;
                onHrefClick.Invoke(id, name, url);
                // Returns straight after the event without touching the loop variables again,
                // since a listener that set a new text has replaced the records they refer to.
                return true;
            }
        }
    }
    return false;
}

// ---- reflection
void HrefText::Reflect(ClassBuilder<HrefText>& c) {
    c.Doc("A text whose <href=id#name##text/> tags become coloured, underlined links that report taps.");
    c.StaticField("m_RegexTag", &HrefText::m_RegexTag).Doc("the link tag pattern");
    c.StaticField("m_QuadRegexTag", &HrefText::m_QuadRegexTag).Doc("the inline-image tag pattern");
    c.Field("m_HrefLineOffset", &HrefText::m_HrefLineOffset).Doc("underline top above the line box bottom");
    c.Field("m_HrefLineHeight", &HrefText::m_HrefLineHeight).Doc("underline thickness");
    c.Field("m_HrefLineLength", &HrefText::m_HrefLineLength).Doc("length of one underline segment");
    c.Field("m_HrefLineRario", &HrefText::m_HrefLineRario).Doc("drawn fraction of a segment (1: solid)");
    c.Field("m_HrefLineInfo", &HrefText::m_HrefLineInfo, kUsageScript).Doc("the underline settings in use");
    c.Field("m_OutputText", &HrefText::m_OutputText, kUsageScript)
        .Doc("the converted text the generator lays out");
    c.Field("m_HrefInfos", &HrefText::m_HrefInfos, kUsageScript).Doc("one record per link");
    c.Field("isHaveHref", &HrefText::isHaveHref, kUsageScript);
    c.Field("CharWidth", &HrefText::CharWidth, kUsageScript).Doc("width of the first character");
    c.Field("CharHeight", &HrefText::CharHeight, kUsageScript).Doc("height of the first line");
    c.Field("currentLineLength", &HrefText::currentLineLength, kUsageScript);
    // Hands out the address of the member, so listeners are added to this component's own event
    // and not to a copy.
    c.Property(
         "onHrefClick", +[](HrefText& t) { return &t.onHrefClick; })
        .Doc("raised with (id, name, url) on a tap inside a link");
    c.Method("GetOutputText", &HrefText::GetOutputText);
    c.Method("BuildLineInfo", &HrefText::BuildLineInfo);
    c.Method("ClickAt", &HrefText::ClickAt).Args({"localPoint"}).Doc("true when a link took the tap");
}

}  // namespace tessary
