#pragma once
// tessary-client --font FILE: the TrueType/OpenType font every text of the run uses in place of the
// built-in test font, so UI pictures show real glyphs (and layouts use the font's real metrics).
#include <string>
#include <vector>

namespace tessary::client {

// While alive, new texts use the font of the first path; files named like it with a style suffix
// ("-Bold", "-Oblique" or "-Italic", "-BoldOblique" or "-BoldItalic") beside it become its bold,
// italic and bold-italic faces, and the further paths draw the characters it lacks, in order.
// Afterwards texts get the test font again.
class TextFontScope {
public:
    TextFontScope() = default;
    ~TextFontScope();
    TextFontScope(const TextFontScope&) = delete;
    TextFontScope& operator=(const TextFontScope&) = delete;

    // False, with an error logged, when the file is not a readable font (nothing changes).
    bool Install(const std::vector<std::string>& paths);

private:
    bool installed_ = false;
};

}  // namespace tessary::client
