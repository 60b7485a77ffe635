/*
 * Translates between key codes and text names in both directions. Runs of consecutive codes
 * (digits, letters, function keys, mouse buttons) use plain name arrays, where the index is the
 * offset from the run's first code; other named keys are pairs in kNamed. KeyName and ParseKeyName
 * read the same tables, runs first and then kNamed, so an entry added to a table works both ways.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <string>
#include <utility>

namespace tessary {
namespace {

struct NamedKey {
    std::string_view name;
    KeyCode key;
};

// Each name and each code appears once here, so the scan finds the same pair from either side. A
// second name for one code would parse, but KeyName would return only the first.
constexpr NamedKey kNamed[] = {
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"return", KeyCode::Return},
    {"escape", KeyCode::Escape},
    {"space", KeyCode::Space},
    {"'", KeyCode::Quote},
    {",", KeyCode::Comma},
    {"-", KeyCode::Minus},
    {".", KeyCode::Period},
    {"/", KeyCode::Slash},
    {";", KeyCode::Semicolon},
    {"=", KeyCode::Equals},
    {"[", KeyCode::LeftBracket},
    {"\\", KeyCode::Backslash},
    {"]", KeyCode::RightBracket},
    {"`", KeyCode::BackQuote},
    {"delete", KeyCode::Delete},
    {"enter", KeyCode::KeypadEnter},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"right", KeyCode::RightArrow},
    {"left", KeyCode::LeftArrow},
    {"insert", KeyCode::Insert},
    {"home", KeyCode::Home},
    {"end", KeyCode::End},
    {"page up", KeyCode::PageUp},
    {"page down", KeyCode::PageDown},
    {"right shift", KeyCode::RightShift},
    {"left shift", KeyCode::LeftShift},
    {"right ctrl", KeyCode::RightControl},
    {"left ctrl", KeyCode::LeftControl},
    {"right alt", KeyCode::RightAlt},
    {"left alt", KeyCode::LeftAlt},
};

// Position carries the meaning: entry i names the code Alpha0 + i, and the three arrays below work
// the same way from their own first key. Leaving out or reordering an entry would shift names onto
// the wrong keys.
constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                         "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr std::string_view kFunction[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                          "f7", "f8", "f9", "f10", "f11", "f12"};
constexpr std::string_view kMouse[] = {"mouse 0", "mouse 1", "mouse 2", "mouse 3",
                                       "mouse 4", "mouse 5", "mouse 6"};

// N is deduced from the array, so the accepted range follows the table's length: the 12 entries of
// kFunction accept 282 to 293. A true result therefore makes code minus first a valid index.
template <std::size_t N>
bool InRange(int code, KeyCode first, const std::string_view (&)[N]) {
    return code >= static_cast<int>(first) && code < static_cast<int>(first) + static_cast<int>(N);
}

}  // namespace

// For F5 the code is 286, and 286 - 282 = 4 picks "f5". The returned views refer to string
// literals, so they stay valid for the whole run.
std::string_view KeyName(KeyCode key) {
    const int code = static_cast<int>(key);
    if (InRange(code, KeyCode::Alpha0, kDigits)) return kDigits[code - static_cast<int>(KeyCode::Alpha0)];
    if (InRange(code, KeyCode::A, kLetters)) return kLetters[code - static_cast<int>(KeyCode::A)];
    if (InRange(code, KeyCode::F1, kFunction)) return kFunction[code - static_cast<int>(KeyCode::F1)];
    if (InRange(code, KeyCode::Mouse0, kMouse)) return kMouse[code - static_cast<int>(KeyCode::Mouse0)];
    for (const NamedKey& named : kNamed) {
        if (named.key == key) return named.name;
    }
    return {};
}

bool ParseKeyName(std::string_view name, KeyCode& out) {
    // Generic because the arrays differ in length. The index found is added to the first code:
    // "mouse 2" sits at index 2, giving 323 + 2 = 325.
    auto search = [&](const auto& table, KeyCode first) {
        for (std::size_t i = 0; i < std::size(table); ++i) {
            if (table[i] == name) {
                out = static_cast<KeyCode>(static_cast<int>(first) + static_cast<int>(i));
                return true;
            }
        }
        return false;
    };
    // The || chain stops at the first table that matches, so the later ones are not searched.
    if (search(kDigits, KeyCode::Alpha0) || search(kLetters, KeyCode::A) || search(kFunction, KeyCode::F1) ||
        search(kMouse, KeyCode::Mouse0)) {
        return true;
    }
    for (const NamedKey& named : kNamed) {
        if (named.name == name) {
            out = named.key;
            return true;
        }
    }
    return false;
}

}  // namespace tessary
