// The layout snapshot: one tree per active canvas, world rectangles after the canvas update, the
// components with their visible state; inactive objects and objects outside canvases are left out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "UiFixtures.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Sprite.h"
#include "platform/text/TestFont.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSnapshot.h"
#include "platform/ui/Text.h"

namespace tessary {
namespace {

class LayoutSnapshotTest : public ::testing::Test, public testing::UiFixture {
protected:
    ScopedLogCapture log;
};

TEST_F(LayoutSnapshotTest, CanvasWithTextAndImageGivesTheExactTree) {
    world.CreateObject("Camera");  // not under a canvas: left out
    Canvas* canvas = MakeCanvas("Root");
    const Vector2 mid(0.5f, 0.5f);
    // The centre of the 800 x 600 canvas is (400, 300), so a centred 200 x 100 panel has its
    // lower-left corner at (300, 250). Snapshot rectangles give that corner, with y upwards.
    RectTransform* panel = NewRect("Panel", canvas->transform(), mid, mid, mid, {0, 0}, {200, 100});
    // The group's alpha appears as a separate "alpha" entry on the graphics below it and leaves
    // their own colour alpha at 1.
    panel->sceneObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    // Anchor and pivot are the top-left corner: (300, 350) moved by (10, -10) is (310, 340), and
    // the height of 20 puts the lower edge at 320.
    RectTransform* label = NewRect("Label", panel, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {80, 20});
    auto* text = label->sceneObject()->AddComponent<Text>();
    text->SetFont(std::make_shared<TestFont>());
    text->SetText("Hello");
    text->SetColor(Color(0, 0, 1, 1));
    // The centre lies at (450, 300); half of 32 off both axes gives (434, 284).
    RectTransform* icon = NewRect("Icon", panel, mid, mid, mid, {50, 0}, {32, 32});
    auto* image = icon->sceneObject()->AddComponent<Image>();
    auto sprite = Sprite::Create(std::make_shared<Texture2D>(16, 16), {0, 0, 16, 16});
    // The snapshot identifies the sprite by this name.
    sprite->SetName("star");
    image->SetSprite(sprite);
    image->SetType(Image::ImageType::Filled);
    // Fractions such as 0.25 and 0.5 are exact in binary, so the JSON comparison needs no
    // tolerance.
    image->SetFillAmount(0.25f);
    image->SetColor(Color(1, 0.5f, 0, 1));
    NewRect("Hidden", panel)->sceneObject()->SetActive(false);
    Frame();

    // Array order matters: children and components are expected in the order they were added. Key
    // order within an object does not, and numbers compare by value, so 800 equals 800.0.
    const nlohmann::json expected = nlohmann::json::parse(R"({"canvases": [
      {"name": "Root", "rect": {"x": 0, "y": 0, "width": 800, "height": 600},
       "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
       "children": [
        {"name": "Panel", "rect": {"x": 300, "y": 250, "width": 200, "height": 100},
         "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}],
         "children": [
          {"name": "Label", "rect": {"x": 310, "y": 320, "width": 80, "height": 20},
           "components": [{"type": "RectTransform"},
                          {"type": "Text", "text": "Hello", "color": {"r": 0, "g": 0, "b": 1, "a": 1},
                           "alpha": 0.5}],
           "children": []},
          {"name": "Icon", "rect": {"x": 434, "y": 284, "width": 32, "height": 32},
           "components": [{"type": "RectTransform"},
                          {"type": "Image", "sprite": "star", "fillAmount": 0.25, "imageType": "Filled",
                           "color": {"r": 1, "g": 0.5, "b": 0, "a": 1}, "alpha": 0.5}],
           "children": []}]}]}]})");
    const nlohmann::json actual = LayoutSnapshot(world);
    EXPECT_EQ(actual, expected) << actual.dump(2);

    // The written file holds the same tree; an unwritable path is an error, not a crash.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("layout_snapshot_test_" + std::to_string(::getpid()) + ".json");
    std::string error;
    // The process id in the file name keeps parallel runs from overwriting each other's file. A
    // failed write stops the test, as there would be nothing to parse.
    ASSERT_TRUE(WriteLayoutSnapshot(world, file.string(), error)) << error;
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(nlohmann::json::parse(content.str()), expected);
    // The stream is still open here, which POSIX permits. With the file gone, the path used next
    // has no existing parent directory, so opening it must fail and fill the error text.
    std::filesystem::remove(file);
    EXPECT_FALSE(WriteLayoutSnapshot(world, (file / "missing-dir" / "x.json").string(), error));
    EXPECT_NE(error.find("cannot write the layout snapshot"), std::string::npos);
}

}  // namespace
}  // namespace tessary
