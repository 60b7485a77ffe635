/*
 * Loads the font for a run's texts and makes it the default. Install builds the complete font
 * first, with fallbacks and then style faces, and sets it as the default last, so a failed load
 * leaves the default unchanged. The destructor resets the default only if an Install succeeded.
 */
#include "TextFont.h"

#include <array>
#include <filesystem>
#include <memory>

#include "platform/log/Log.h"
#include "platform/text/TrueTypeFont.h"
#include "platform/ui/Text.h"

namespace tessary::client {

namespace {

struct StyleFile {
    FontStyle style;
    const char* suffix;
};

// The usual names of a family's style files (DejaVuSans-Bold.ttf, DejaVuSans-Oblique.ttf, ...); the
// first file found for a style is its face.
constexpr std::array<StyleFile, 5> kStyleFiles = {{
    {FontStyle::Bold, "-Bold"},
    {FontStyle::Italic, "-Oblique"},
    {FontStyle::Italic, "-Italic"},
    {FontStyle::BoldAndItalic, "-BoldOblique"},
    {FontStyle::BoldAndItalic, "-BoldItalic"},
}};

}  // namespace

TextFontScope::~TextFontScope() {
    if (installed_) Text::SetDefaultFont(nullptr);
}

bool TextFontScope::Install(const std::vector<std::string>& paths) {
    // No path is a success that changes nothing.
    if (paths.empty()) return true;
    const std::string& path = paths.front();
    const std::shared_ptr<TrueTypeFont> font = TrueTypeFont::LoadFromFile(path);
    if (!font) {
        Log::Error("tessary-client: --font " + path + " is not a font that can be used");
        return false;
    }
    for (size_t i = 1; i < paths.size(); ++i) {
        if (!font->AddFallbackFromFile(paths[i])) {
            Log::Error("tessary-client: --font " + paths[i] + " is not a font that can be used");
            return false;
        }
    }
    const std::filesystem::path file(path);
    std::array<bool, 4> loaded{};
    for (const StyleFile& styleFile : kStyleFiles) {
        // Indexed by the style's value, which must stay below 4.
        bool& done = loaded[static_cast<size_t>(styleFile.style)];
        const std::filesystem::path sibling =
            file.parent_path() / (file.stem().string() + styleFile.suffix + file.extension().string());
        std::error_code ec;
        // A face that fails to load leaves done false, so the next suffix for that style is still
        // tried. The error_code overload makes a missing file a plain false instead of an
        // exception.
        if (!done && std::filesystem::is_regular_file(sibling, ec))
            done = font->LoadStyleFromFile(styleFile.style, sibling.string());
    }
    Text::SetDefaultFont(font);
    installed_ = true;
    Log::Info("tessary-client: texts use the font " + font->name());
    return true;
}

}  // namespace tessary::client
