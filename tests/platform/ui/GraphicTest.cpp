/*
 * Builds images, raw images and texts on one canvas and compares their meshes, UVs and preferred
 * sizes with numbers worked out by hand. A test changes properties, then either runs Frame(),
 * which rebuilds whatever is dirty in the canvas update, or calls UpdateGeometryNow() to fill the
 * mesh at once. The mesh is read back through Positions and Uvs, whose order within a quad is
 * bottom-left, top-left, top-right, bottom-right. The tests share the fixture's canvas, so a
 * changed scale or reference resolution holds for the rest of that test.
 */
#include <gtest/gtest.h>

#include "UiFixtures.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/text/TestFont.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace tessary {
namespace {

using testing::SameVec;

class GraphicTest : public ::testing::Test, public testing::UiFixture {
protected:
    // The size goes into sizeDelta before the component is added. The expected corners, such as x
    // from -50 to 50 for a width of 100, rely on NewRect's defaults: anchors that coincide and a
    // pivot in the centre.
    template <class T>
    T* Make(const std::string& name, Vector2 size, Transform* parent = nullptr) {
        RectTransform* rt = NewRect(name, parent ? parent : canvas->transform());
        rt->SetSizeDelta(size);
        return rt->sceneObject()->AddComponent<T>();
    }
    // Returns a copy, so a list taken before a rebuild keeps the old positions and must be fetched
    // again afterwards.
    static std::vector<Vector3> Positions(const Graphic& g) {
        std::vector<Vector3> out;
        for (const UIVertex& v : g.mesh().vertices()) out.push_back(v.position);
        return out;
    }
    static std::vector<Vector2> Uvs(const Graphic& g) {
        std::vector<Vector2> out;
        for (const UIVertex& v : g.mesh().vertices()) out.push_back(v.uv0);
        return out;
    }
    // Base classes are constructed before members, so the fixture behind MakeCanvas is ready when
    // this initializer runs.
    Canvas* canvas = MakeCanvas();
};

// Paints vertex 0 red and leaves the others alone, so the colours show whether modifiers ran after
// the graphic filled the mesh. It needs a mesh with at least one vertex.
class QuadCounter : public Behaviour, public IMeshModifier {
    TESSARY_COMPONENT(QuadCounter, Behaviour)
public:
    int calls = 0;
    void ModifyMesh(VertexHelper& vh) override {
        ++calls;
        UIVertex v;
        // The whole vertex is read first, so writing it back changes the colour and keeps position
        // and UV.
        vh.PopulateUIVertex(v, 0);
        v.color = Color::red();
        vh.SetUIVertex(v, 0);
    }
};

TEST_F(GraphicTest, DirtyGraphicsRebuildOnceInTheCanvasUpdate) {
    auto* g = Make<Image>("g", {100, 40});
    // Creation, colour and the new modifier all come before the first frame, yet they must add up
    // to a single rebuild.
    g->SetColor(Color::green());
    auto* modifier = g->sceneObject()->AddComponent<QuadCounter>();
    Frame();
    EXPECT_EQ(g->meshRebuildCount(), 1);
    EXPECT_EQ(modifier->calls, 1);
    const auto p = Positions(*g);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(SameVec(p[0], {-50, -20, 0}));
    EXPECT_TRUE(SameVec(p[1], {-50, 20, 0}));
    EXPECT_TRUE(SameVec(p[2], {50, 20, 0}));
    EXPECT_TRUE(SameVec(p[3], {50, -20, 0}));
    // Two triangles share the diagonal from vertex 0 to vertex 2.
    EXPECT_EQ(g->mesh().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    EXPECT_TRUE(g->mesh().vertices()[0].color.Equals(Color::red()));  // the modifier ran after populating
    EXPECT_TRUE(g->mesh().vertices()[1].color.Equals(Color::green()));

    Frame();
    EXPECT_EQ(g->meshRebuildCount(), 1);  // nothing dirty
    // The setter already dirties the vertices. The explicit second request checks that two
    // requests before one frame still cost one rebuild.
    g->SetColor(Color::blue());
    g->SetVerticesDirty();
    Frame();
    EXPECT_EQ(g->meshRebuildCount(), 2);
    g->rectTransform()->SetSizeDelta({10, 10});  // a size change dirties the mesh
    Frame();
    EXPECT_EQ(g->meshRebuildCount(), 3);
    // Disabling empties the mesh at once, without waiting for a frame. The colour change that
    // follows must not queue a rebuild while the graphic is disabled, so the count stays at 3.
    g->SetEnabled(false);
    EXPECT_TRUE(g->mesh().vertices().empty());
    g->SetColor(Color::white());
    Frame();
    EXPECT_EQ(g->meshRebuildCount(), 3);
}

TEST_F(GraphicTest, DirtyCallbacksAndCrossFade) {
    auto* g = Make<Image>("g", {10, 10});
    int verts = 0;
    const ListenerId id = g->RegisterDirtyVerticesCallback([&] { ++verts; });
    g->SetColor(Color::red());
    EXPECT_EQ(verts, 1);
    g->UnregisterDirtyVerticesCallback(id);
    g->SetColor(Color::blue());
    EXPECT_EQ(verts, 1);

    // Starting the fade changes nothing yet. The alpha moves with frame time: 0.1 of 0.2 seconds
    // gives 0.5, and the second step ends exactly on 0.
    g->CrossFadeAlpha(0.0f, 0.2f, true);
    EXPECT_EQ(g->GetAlpha(), 1.0f);
    Frame(0.1);
    EXPECT_NEAR(g->GetAlpha(), 0.5f, 1e-6);
    Frame(0.1);
    EXPECT_EQ(g->GetAlpha(), 0.0f);
    // The target's alpha of 1 is ignored here, so the 0 left by the previous fade must survive in
    // the expected colour.
    g->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, true, false, true);  // rgb only, at once
    EXPECT_TRUE(g->canvasRendererColor().Equals(Color(0.5f, 0.5f, 0.5f, 0.0f)));
}

TEST_F(GraphicTest, ImageNativeAndPreferredSizesFollowTheSprite) {
    auto texture = std::make_shared<Texture2D>(256, 128);
    auto sprite = Sprite::Create(texture, {0, 0, 100, 50}, {0.5f, 0.5f}, 100.0f, {10, 5, 10, 5});
    auto* image = Make<Image>("img", {10, 10});
    image->SetSprite(sprite);
    EXPECT_EQ(image->preferredWidth(), 100);
    EXPECT_EQ(image->preferredHeight(), 50);
    image->SetType(Image::ImageType::Sliced);
    // A sliced image asks for just its borders, 10 + 10 wide and 5 + 5 high, because the centre
    // can shrink to nothing.
    EXPECT_EQ(image->preferredWidth(), 20);  // the borders
    EXPECT_EQ(image->preferredHeight(), 10);
    canvas->SetReferencePixelsPerUnit(50);  // 2 sprite pixels per canvas unit
    // Native size uses the full sprite even for a sliced image: 100 / 50 = 2 pixels per unit turns
    // 100 x 50 into 50 x 25. The anchors must end up together, or sizeDelta would not be the
    // actual size.
    image->SetNativeSize();
    EXPECT_TRUE(SameVec(image->rectTransform()->sizeDelta(), {50, 25}));
    EXPECT_TRUE(image->rectTransform()->anchorMax().Equals(image->rectTransform()->anchorMin()));
}

TEST_F(GraphicTest, SlicedImageKeepsItsBorders) {
    auto texture = std::make_shared<Texture2D>(64, 64);
    auto sprite = Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.5f}, 100.0f, {8, 8, 8, 8});
    auto* image = Make<Image>("img", {100, 60});
    image->SetSprite(sprite);
    image->SetType(Image::ImageType::Sliced);
    image->UpdateGeometryNow();
    // Nine quads with four vertices of their own make 36. Dropping the centre quad below leaves
    // 32.
    ASSERT_EQ(image->mesh().currentVertCount(), 36);
    // Column 0, row 0: the bottom-left corner keeps 8 x 8.
    auto p = Positions(*image);
    EXPECT_TRUE(SameVec(p[0], {-50, -30, 0}));
    EXPECT_TRUE(SameVec(p[2], {-42, -22, 0}));
    auto uv = Uvs(*image);
    // UVs are fractions of the 64-pixel texture, not of the 32-pixel sprite.
    EXPECT_TRUE(SameVec(uv[2], {8.0f / 64, 8.0f / 64}));
    // The centre quad (x = 1, y = 1) stretches between the borders.
    EXPECT_TRUE(SameVec(p[16], {-42, -22, 0}));
    // Quad 4 is the centre and owns vertices 16 to 19, so 18 is its top-right corner: 50 - 8 = 42
    // and 30 - 8 = 22. Its UV is (32 - 8) / 64.
    EXPECT_TRUE(SameVec(p[18], {42, 22, 0}));
    EXPECT_TRUE(SameVec(uv[18], {24.0f / 64, 24.0f / 64}));

    image->SetFillCenter(false);
    image->UpdateGeometryNow();
    EXPECT_EQ(image->mesh().currentVertCount(), 32);
    // Narrower than the two borders: they shrink together (12 wide -> 6 each).
    image->SetFillCenter(true);
    image->rectTransform()->SetSizeDelta({12, 60});
    image->UpdateGeometryNow();
    p = Positions(*image);
    // The axes shrink separately: x is -6 + 6 = 0, while the height of 60 still has room for the
    // full border, -30 + 8 = -22.
    EXPECT_TRUE(SameVec(p[2], {0, -22, 0}));
}

struct FillCase {
    const char* name;
    Image::FillMethod method;
    // The meaning depends on the method: 0 is the left edge for Horizontal, the bottom for
    // Radial360 and the bottom-left corner for Radial90.
    int origin;
    bool clockwise;
    float amount;
    // Expected vertices in mesh order; an empty list means that no geometry may be produced. A
    // quarter of a 100-wide image filled from the left ends at -50 + 25 = -25.
    std::vector<Vector3> positions;
};

TEST_F(GraphicTest, FilledImages) {
    auto sprite = Sprite::Create(std::make_shared<Texture2D>(100, 100), {0, 0, 100, 100});
    const FillCase cases[] = {
        {"horizontal from left",
         Image::FillMethod::Horizontal,
         0,
         true,
         0.25f,
         {{-50, -50, 0}, {-50, 50, 0}, {-25, 50, 0}, {-25, -50, 0}}},
        {"horizontal from right",
         Image::FillMethod::Horizontal,
         1,
         true,
         0.25f,
         {{25, -50, 0}, {25, 50, 0}, {50, 50, 0}, {50, -50, 0}}},
        {"vertical from top",
         Image::FillMethod::Vertical,
         1,
         true,
         0.5f,
         {{-50, 0, 0}, {-50, 50, 0}, {50, 50, 0}, {50, 0, 0}}},
        {"radial 360, a quarter clockwise from the bottom",
         Image::FillMethod::Radial360,
         0,
         true,
         0.25f,
         {{-50, -50, 0}, {-50, 0, 0}, {0, 0, 0}, {0, -50, 0}}},
        {"radial 360, an eighth: the triangle to the bottom-left corner",
         Image::FillMethod::Radial360,
         0,
         true,
         0.125f,
         {{-50, -50, 0}, {-50, -50, 0}, {0, 0, 0}, {0, -50, 0}}},
        {"radial 90, half from the bottom-left corner",
         Image::FillMethod::Radial90,
         0,
         true,
         0.5f,
         {{-50, -50, 0}, {-50, 50, 0}, {50, 50, 0}, {50, 50, 0}}},  // swept from the left edge
        {"nothing below 0.001", Image::FillMethod::Horizontal, 0, true, 0.0005f, {}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* image = Make<Image>(c.name, {100, 100});
        image->SetSprite(sprite);
        image->SetType(Image::ImageType::Filled);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        image->UpdateGeometryNow();
        const auto p = Positions(*image);
        // The loop below indexes both lists, so a size mismatch has to stop the test here.
        ASSERT_EQ(p.size(), c.positions.size());
        for (std::size_t i = 0; i < p.size(); ++i) EXPECT_TRUE(SameVec(p[i], c.positions[i], 1e-4f)) << i;
    }
    // With the default fill amount the image is complete and takes one plain quad instead of four
    // quadrants.
    auto* full = Make<Image>("full", {100, 100});
    full->SetSprite(sprite);
    full->SetType(Image::ImageType::Filled);
    full->UpdateGeometryNow();
    EXPECT_EQ(full->mesh().currentVertCount(), 4);
    // 0.6 x 4 = 2.4 quadrants, so the third one is partly filled: 3 x 4 = 12 vertices.
    full->SetFillAmount(0.6f);
    full->UpdateGeometryNow();
    EXPECT_EQ(full->mesh().currentVertCount(), 12);  // three quadrants take part
    // Amounts above 1 are clamped when they are set.
    full->SetFillAmount(7.0f);
    EXPECT_EQ(full->fillAmount(), 1.0f);
}

TEST_F(GraphicTest, RawImageUvRectAndNativeSize) {
    auto* raw = Make<RawImage>("raw", {40, 40});
    raw->SetTexture(std::make_shared<Texture2D>(64, 32));
    raw->SetUvRect({0.25f, 0.5f, 0.5f, 0.5f});
    raw->UpdateGeometryNow();
    const auto uv = Uvs(*raw);
    EXPECT_TRUE(SameVec(uv[0], {0.25f, 0.5f}));
    EXPECT_TRUE(SameVec(uv[2], {0.75f, 1.0f}));
    // The native size covers the visible part of the texture: 64 x 0.5 by 32 x 0.5.
    raw->SetNativeSize();
    EXPECT_TRUE(SameVec(raw->rectTransform()->sizeDelta(), {32, 16}));
}

// TestFont at size 10: ascent 10, line height 12, advances 5 (letters), 2.5 ('l', 'i', space).
TEST_F(GraphicTest, TextMeshAndPreferredSizes) {
    auto* text = Make<Text>("t", {100, 50});
    text->SetFontSize(10);
    text->SetText("Hello world");
    // "Hello" is 20, the space 2.5 and "world" 22.5. The preferred width ignores wrapping, while
    // the preferred height below depends on the current width.
    EXPECT_EQ(text->preferredWidth(), 45);
    EXPECT_EQ(text->preferredHeight(), 12);
    text->rectTransform()->SetSizeDelta({30, 50});
    EXPECT_EQ(text->preferredHeight(), 24);  // wraps after "Hello "
    Frame();
    EXPECT_EQ(text->mesh().currentVertCount(), 40);  // 10 visible glyphs, none for the space
    EXPECT_EQ(text->lineCount(), 2);
    // The first glyph: top-left corner at the rect's left, glyph top 8 above the baseline (15).
    EXPECT_TRUE(SameVec(text->mesh().vertices()[0].position, {-15, 23, 0}));

    // Through a canvas at scale 2 the text is generated at 20 px and lands on the same local spots.
    canvas->SetScaleFactor(2);
    // Marks the mesh explicitly so that the next frame regenerates it at the new scale, whatever
    // the scale change itself marks.
    text->SetVerticesDirty();
    Frame();
    EXPECT_EQ(text->pixelsPerUnit(), 2.0f);
    EXPECT_TRUE(SameVec(text->mesh().vertices()[0].position, {-15, 23, 0}));
    EXPECT_EQ(text->preferredWidth(), 45);

    // Losing the font must leave an empty mesh, not the old glyphs.
    text->SetFont(nullptr);
    Frame();
    EXPECT_TRUE(text->mesh().vertices().empty());
}

TEST_F(GraphicTest, ContentSizeFitterWithWrappedText) {
    auto* text = Make<Text>("t", {30, 5});
    text->SetFontSize(10);
    text->SetText("Hello world");
    auto* fitter = text->sceneObject()->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    EXPECT_EQ(text->rectTransform()->rect().height, 24);
    EXPECT_EQ(text->rectTransform()->rect().width, 30);
    // The width has to be settled before the height is asked for: at 45 the text fits one line of
    // 12, whereas the old width of 30 would still give 24.
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    EXPECT_EQ(text->rectTransform()->rect().width, 45);
    EXPECT_EQ(text->rectTransform()->rect().height, 12);  // one line at the new width
    // The new text alone must trigger the layout again; nothing touches the fitter.
    text->SetText("Hello world, hello");
    Frame();
    EXPECT_EQ(text->rectTransform()->rect().width,
              20 + 2.5f + 22.5f + 5 + 2.5f + 20);  // "Hello world, hello"
    // Text reports a minimum width of 0, so fitting to it collapses the rect.
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::MinSize);
    Frame();
    EXPECT_EQ(text->rectTransform()->rect().width, 0);
}

}  // namespace
}  // namespace tessary
