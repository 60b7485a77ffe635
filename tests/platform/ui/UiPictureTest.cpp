// The UI picture: a known layout (a textured image, a stencil-masked child, a rect-clipped child, a
// faded group, a text) drawn by the software rasteriser, checked pixel by pixel and against a stored
// reference picture; text in a TrueType font shows its glyphs (also faded and clipped) and matches its
// own reference; PNG files round-trip and the comparison counts what differs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "UiFixtures.h"
#include "platform/render/Sprite.h"
#include "platform/text/TestFont.h"
#include "platform/text/TrueTypeFont.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PictureFile.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPicture.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

const fs::path kPictures = fs::path(TESSARY_SOURCE_DIR) / "tests/platform/ui/pictures";
const fs::path kReference = kPictures / "known_layout.png";
// Installed by ./run setup (fonts-dejavu-core).
const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class UiPictureTest : public ::testing::Test, public testing::UiFixture {
protected:
    UiPictureTest() { app.screen().SetSize(48, 32); }

    // A rectangle anchored at its parent's bottom-left corner.
    RectTransform* Box(const std::string& name, Transform* parent, float x, float y, float w, float h) {
        return NewRect(name, parent, {0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h});
    }
    Image* Fill(RectTransform* rt, const Color& color) {
        auto* image = rt->sceneObject()->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }

    void BuildKnownLayout() {
        Canvas* canvas = MakeCanvas("Root");
        Transform* root = canvas->transform();
        // A 2x2 texture, point-sampled: red, green (bottom row), blue, white (top row).
        auto texture = std::make_shared<Texture2D>(2, 2);
        texture->SetFilterMode(FilterMode::Point);
        texture->SetPixels32({Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255),
                              Color32(255, 255, 255, 255)});
        auto sprite = Sprite::Create(texture, {0, 0, 2, 2});
        Fill(Box("Photo", root, 2, 2, 8, 8), Color::white())->SetSprite(sprite);

        RectTransform* window = Box("Window", root, 14, 2, 10, 10);
        Fill(window, Color(0.5f, 0.5f, 0.5f, 1));
        window->sceneObject()->AddComponent<Mask>();
        Fill(Box("Inside", window, 4, 4, 12, 10), Color(1, 1, 0, 1));

        RectTransform* faded = Box("Faded", root, 40, 2, 6, 6);
        faded->sceneObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
        Fill(faded, Color::white());

        RectTransform* clip = Box("Clip", root, 32, 16, 6, 6);
        clip->sceneObject()->AddComponent<RectMask2D>();
        Fill(Box("Clipped", clip, -2, -2, 14, 12), Color(1, 0, 0, 1));

        auto* text = Box("Label", root, 2, 18, 26, 12)->sceneObject()->AddComponent<Text>();
        text->SetFont(std::make_shared<TestFont>());
        text->SetFontSize(10);
        text->SetText("Hi");
        text->SetColor(Color(0, 1, 1, 1));
        Frame();
    }
};

// A picture against a stored reference (a channel may differ by 2). On a difference this run's picture
// is left in the temporary folder, to look at or to take as the new reference.
void ExpectMatchesReference(const Picture& picture, const fs::path& reference) {
    Picture stored;
    std::string error;
    const bool read = ReadPicturePng(reference.string(), stored, error);
    const PictureDifference difference = read ? ComparePictures(picture, stored, 2) : PictureDifference{};
    if (!read || difference.differing != 0) {
        const fs::path actual = fs::temp_directory_path() / (reference.stem().string() + ".actual.png");
        WritePicturePng(picture, actual.string(), error);
        ADD_FAILURE() << (read ? std::to_string(difference.differing) + " pixels differ from "
                               : "no reference ")
                      << reference << "; this run's picture: " << actual;
    }
}

::testing::AssertionResult PixelIs(const Picture& picture, int x, int y, Color32 expected) {
    const Color32 c = picture.At(x, y);
    auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    if (near(c.r, expected.r) && near(c.g, expected.g) && near(c.b, expected.b) && near(c.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(c.r) << ","
                                         << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

TEST_F(UiPictureTest, KnownLayoutDrawsSpritesMasksGroupsAndText) {
    BuildKnownLayout();
    const Picture picture = DrawUiPicture(world, 48, 32);
    ASSERT_EQ(picture.width, 48);
    ASSERT_EQ(picture.height, 32);
    const Color32 black(0, 0, 0, 255), red(255, 0, 0, 255), yellow(255, 255, 0, 255),
        grey(128, 128, 128, 255);
    // The photo: each texel covers a 4x4 quarter.
    EXPECT_TRUE(PixelIs(picture, 3, 3, red));
    EXPECT_TRUE(PixelIs(picture, 8, 3, Color32(0, 255, 0, 255)));
    EXPECT_TRUE(PixelIs(picture, 3, 8, Color32(0, 0, 255, 255)));
    EXPECT_TRUE(PixelIs(picture, 8, 8, Color32(255, 255, 255, 255)));
    EXPECT_TRUE(PixelIs(picture, 10, 5, black));
    // The mask shows its grey graphic and lets its child through only inside it.
    EXPECT_TRUE(PixelIs(picture, 15, 3, grey));
    EXPECT_TRUE(PixelIs(picture, 20, 8, yellow));
    EXPECT_TRUE(PixelIs(picture, 23, 11, yellow));
    EXPECT_TRUE(PixelIs(picture, 26, 8, black));
    EXPECT_TRUE(PixelIs(picture, 20, 13, black));
    // Half the group alpha: white over black is grey.
    EXPECT_TRUE(PixelIs(picture, 42, 4, grey));
    // The rect mask clips its child to its own rectangle.
    EXPECT_TRUE(PixelIs(picture, 32, 16, red));
    EXPECT_TRUE(PixelIs(picture, 37, 21, red));
    EXPECT_TRUE(PixelIs(picture, 31, 15, black));
    EXPECT_TRUE(PixelIs(picture, 38, 20, black));
    // "Hi": line top at y 30, baseline at 20; glyph boxes from y 19 to 28, H from x 2 to 7.
    EXPECT_TRUE(PixelIs(picture, 4, 24, Color32(0, 255, 255, 255)));
    EXPECT_TRUE(PixelIs(picture, 4, 29, black));
    EXPECT_TRUE(PixelIs(picture, 4, 18, black));

    // The whole picture against the stored reference (a changed rasteriser shows here first).
    ExpectMatchesReference(picture, kReference);
}

TEST_F(UiPictureTest, TrueTypeTextShowsItsGlyphsFadedAndClipped) {
    ASSERT_TRUE(fs::exists(kDejaVuSans)) << kDejaVuSans << " is missing (./run setup installs it)";
    const std::shared_ptr<TrueTypeFont> font = TrueTypeFont::LoadFromFile(kDejaVuSans.string());
    ASSERT_NE(font, nullptr);
    Canvas* canvas = MakeCanvas("Root");
    auto label = [&](const std::string& name, Transform* parent, float y) {
        auto* text = Box(name, parent, 2, y, 44, 14)->sceneObject()->AddComponent<Text>();
        text->SetFont(font);
        text->SetFontSize(12);
        text->SetText("Hill");
        text->SetColor(Color(1, 1, 0, 1));
        return text;
    };
    label("Plain", canvas->transform(), 17);
    // The same word in a half-faded group, its right part cut off by a rect mask.
    RectTransform* clip = Box("Clip", canvas->transform(), 0, 0, 10, 16);
    clip->sceneObject()->AddComponent<RectMask2D>();
    clip->sceneObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    label("Faded", clip, 1);
    Frame();
    const Picture picture = DrawUiPicture(world, 48, 32);

    // Row y crosses H's crossbar at the middle of the glyph; above it the two stems stand apart.
    auto litColumns = [&](int y, int x0, int x1) {
        std::vector<int> lit;
        for (int x = x0; x < x1; ++x)
            if (picture.At(x, y).r > 100) lit.push_back(x);
        return lit;
    };
    int stemRow = -1;
    for (int y = 31; y >= 17 && stemRow < 0; --y)
        if (!litColumns(y, 0, 12).empty()) stemRow = y - 1;  // just below H's top
    ASSERT_GE(stemRow, 0) << "no glyph pixels in the plain label";
    const std::vector<int> stems = litColumns(stemRow, 0, 12);
    ASSERT_GE(stems.size(), 2u);
    // Unlit pixels between the stems: the glyph's shape, not its filled box.
    const int gap = stems.back() - stems.front() + 1 - static_cast<int>(stems.size());
    EXPECT_GE(gap, 3) << "H's stems at row " << stemRow << " run together";
    EXPECT_GE(litColumns(stemRow, 0, 48).size(), 5u);  // H's two stems, i and the two l's
    // Coverage times the group alpha: the faded H is at most half as bright, and the mask cuts the
    // word at x 10.
    int fadedMax = 0, beyondClip = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 48; ++x) {
            const int r = picture.At(x, y).r;
            if (x < 10)
                fadedMax = std::max(fadedMax, r);
            else
                beyondClip = std::max(beyondClip, r);
        }
    }
    EXPECT_GE(fadedMax, 64);
    EXPECT_LE(fadedMax, 129);
    EXPECT_EQ(beyondClip, 0);

    ExpectMatchesReference(picture, kPictures / "truetype_text.png");
}

TEST_F(UiPictureTest, MaskWithoutItsGraphicShownStillClipsAndNestedMasksNest) {
    Canvas* canvas = MakeCanvas("Root");
    RectTransform* outer = Box("Outer", canvas->transform(), 0, 0, 20, 20);
    Fill(outer, Color(1, 0, 0, 1));
    outer->sceneObject()->AddComponent<Mask>()->SetShowMaskGraphic(false);
    RectTransform* inner = Box("Inner", outer, 10, 10, 20, 20);  // 10..30, only 10..20 inside Outer
    Fill(inner, Color(0, 0, 1, 1));
    inner->sceneObject()->AddComponent<Mask>();
    Fill(Box("Deep", inner, -10, 5, 40, 2), Color(0, 1, 0, 1));  // y 15..17 across the whole screen
    Frame();
    const Picture picture = DrawUiPicture(world, 48, 32);
    EXPECT_TRUE(PixelIs(picture, 5, 5, Color32(0, 0, 0, 255)));  // the outer mask's graphic is hidden
    EXPECT_TRUE(
        PixelIs(picture, 12, 12, Color32(0, 0, 255, 255)));        // the inner graphic, inside the outer mask
    EXPECT_TRUE(PixelIs(picture, 22, 22, Color32(0, 0, 0, 255)));  // the inner graphic outside it
    EXPECT_TRUE(PixelIs(picture, 15, 15, Color32(0, 255, 0, 255)));  // inside both masks
    EXPECT_TRUE(PixelIs(picture, 5, 15, Color32(0, 0, 0, 255)));     // inside the outer only
    EXPECT_TRUE(PixelIs(picture, 25, 15, Color32(0, 0, 0, 255)));    // inside the inner only
    // The stencil is restored after a mask's subtree: a later sibling of the masks draws everywhere.
    Fill(Box("After", canvas->transform(), 0, 30, 48, 2), Color(1, 1, 1, 1));
    Frame();
    EXPECT_TRUE(PixelIs(DrawUiPicture(world, 48, 32), 40, 31, Color32(255, 255, 255, 255)));
}

TEST_F(UiPictureTest, PngFilesRoundTripAndComparisonsCountDifferences) {
    BuildKnownLayout();
    const Picture picture = DrawUiPicture(world, 48, 32);
    const fs::path file = fs::temp_directory_path() / ("ui_picture_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(WritePicturePng(picture, file.string(), error)) << error;
    Picture back;
    ASSERT_TRUE(ReadPicturePng(file.string(), back, error)) << error;
    EXPECT_EQ(back.pixels.size(), picture.pixels.size());
    EXPECT_EQ(ComparePictures(picture, back, 0).differing, 0);
    EXPECT_TRUE(PixelIs(back, 3, 3, Color32(255, 0, 0, 255)));  // bottom rows stay at the bottom

    Picture changed = picture;
    changed.pixels[5] = Color32(10, 0, 0, 255);
    changed.pixels[6].g = static_cast<uint8_t>(changed.pixels[6].g ^ 2);
    EXPECT_EQ(ComparePictures(picture, changed, 2).differing, 1);
    EXPECT_EQ(ComparePictures(picture, changed, 0).differing, 2);
    EXPECT_EQ(ComparePictures(picture, changed, 0).largest, 10);
    Picture smaller{2, 2, std::vector<Color32>(4)};
    EXPECT_FALSE(ComparePictures(picture, smaller, 255).sameSize);

    // Bad files and paths are errors, not crashes.
    fs::remove(file);
    EXPECT_FALSE(ReadPicturePng(file.string(), back, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WritePicturePng(picture, (file / "no" / "folder.png").string(), error));
    std::ofstream(file) << "not a png";
    EXPECT_FALSE(ReadPicturePng(file.string(), back, error));
    fs::remove(file);
}

}  // namespace
}  // namespace tessary
