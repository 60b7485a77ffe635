#pragma once
// A generator over the test font at size 10 in a 1000 x 1000 rectangle whose origin is its
// top-left corner (pivot (0, 1)), so the first line's top is y = 0 and lines start at x = 0.
// At size 10: advance 5 (space 2.5, CJK 10, bold x 1.2), line height 12, ascent 10, glyph
// box y from baseline - 1 to baseline + 8.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/TestFont.h"
#include "platform/text/TextGenerator.h"

namespace tessary {

class TextGeneratorFixture : public ::testing::Test {
protected:
    TextGeneratorFixture() {
        font = std::make_shared<TestFont>(10);
        settings.font = font;
        settings.fontSize = 10;
        settings.pivot = Vector2(0.0f, 1.0f);
        settings.generationExtents = Vector2(1000.0f, 1000.0f);
    }

    void Generate(const std::string& text) { ASSERT_TRUE(generator.Populate(text, settings)) << text; }

    std::vector<int> LineStarts() const {
        std::vector<int> starts;
        for (const UILineInfo& line : generator.lines()) starts.push_back(line.startCharIdx);
        return starts;
    }

    // Top-left corner of the n-th glyph's quad.
    Vector3 GlyphTopLeft(int n) const { return generator.verts()[static_cast<std::size_t>(4 * n)].position; }

    std::shared_ptr<TestFont> font;
    TextGenerationSettings settings;
    TextGenerator generator;
};

}  // namespace tessary
