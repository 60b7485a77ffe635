/*
 * Describes the text enumerations, FontMetrics and Font to the class registry so that scripts can
 * use them. RegisterTextClasses runs its body once per process: math types first, then the
 * enumerations, then the two classes, whose descriptions bind C++ members directly or through
 * small adapter functions that take the Font as first parameter.
 */
#include "platform/text/TextRegistration.h"

#include <string>

#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/MathReflection.h"
#include "platform/text/Font.h"
#include "platform/text/TextGenerationSettings.h"
#include "platform/text/Utf8.h"

namespace tessary {
namespace {

// The values are listed by hand, so an enumerator added in C++ stays unknown to the registry until
// it gets a Value call here.
void RegisterEnums() {
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<TextAnchor>("TextAnchor")
        .Value("UpperLeft", TextAnchor::UpperLeft)
        .Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight)
        .Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter)
        .Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft)
        .Value("LowerCenter", TextAnchor::LowerCenter)
        .Value("LowerRight", TextAnchor::LowerRight);
    r.Enum<FontStyle>("FontStyle")
        .Value("Normal", FontStyle::Normal)
        .Value("Bold", FontStyle::Bold)
        .Value("Italic", FontStyle::Italic)
        .Value("BoldAndItalic", FontStyle::BoldAndItalic);
    r.Enum<HorizontalWrapMode>("HorizontalWrapMode")
        .Value("Wrap", HorizontalWrapMode::Wrap)
        .Value("Overflow", HorizontalWrapMode::Overflow);
    r.Enum<VerticalWrapMode>("VerticalWrapMode")
        .Value("Truncate", VerticalWrapMode::Truncate)
        .Value("Overflow", VerticalWrapMode::Overflow);
}

// Scripts pass characters as one-character strings; an empty string has no character.
bool HasCharacterText(const Font& font, const std::string& character) {
    // Code points are counted, not bytes: a two-byte "é" decodes to one character and is looked
    // up, while "ab" decodes to two and gives false.
    const std::u32string decoded = Utf8::Decode(character);
    return decoded.size() == 1 && font.HasCharacter(decoded.front());
}

}  // namespace

void RegisterTextClasses() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a repeated call returns at once and no type is registered
    // twice.
    registered = true;
    RegisterMathTypes();
    RegisterEnums();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<FontMetrics>("FontMetrics", [](ClassBuilder<FontMetrics>& c) {
        c.ValueType().Doc("Vertical metrics of a font at one size.");
        c.Constructor<>();
        c.Field("ascent", &FontMetrics::ascent);
        c.Field("descent", &FontMetrics::descent);
        c.Field("lineHeight", &FontMetrics::lineHeight);
    });
    r.Register<Font>("Font", [](ClassBuilder<Font>& c) {
        c.Doc("A source of glyphs; shared by every text that uses it.");
        c.Property("name", &Font::name);
        c.Property("fontSize", &Font::fontSize);
        c.Method("GetMetrics", &Font::GetMetrics).Args({"size"});
        c.Method("HasCharacter", &HasCharacterText).Args({"character"});
        // The unary plus turns the captureless lambda into a plain function pointer, the same form
        // as HasCharacterText above.
        c.Method(
             "RequestCharactersInTexture",
             +[](Font& font, const std::string& characters, float size, FontStyle style) {
                 font.RequestCharactersInTexture(characters, size, style);
             })
            .Args({"characters", "size", "style"});
    });
}

}  // namespace tessary
