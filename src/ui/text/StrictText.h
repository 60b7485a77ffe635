#pragma once
// StrictText: splits a long text into pages of clampWidth font units per line and a fixed number of
// lines per page, measuring every character with the font of its text component.
//
// clampHeight[0] lines go on the first page, clampHeight[1] on the second, the last entry on every
// further page. Characters: a line feed, or a backslash followed by "n", starts a new line; a
// backslash followed by anything else logs "checkError: {0}" (the character's code, low byte) and
// both are dropped; a character the font cannot supply logs "not handler {0}" and is dropped. A
// character whose advance would take the line past clampWidth starts a new line first (a line of
// exactly clampWidth fits). A page ends with the line break that closes its last line.
//
// The pages and the builder are shared by every StrictText (the last CheckText wins) and cleared when
// any StrictText is destroyed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Text.h"

namespace tessary {

template <class T>
class ClassBuilder;

class StrictText : public Behaviour {
    TESSARY_COMPONENT(StrictText, Behaviour)

public:
    static inline std::vector<std::string> allContent;
    static inline std::string sb;

    StrictText() = default;

    static void Reflect(ClassBuilder<StrictText>& c);

    int clampWidth = 500;
    std::vector<int> clampHeight = {30, 33};
    Handle<Text> text;
    float totalWidth = 0.0f;
    bool heightFlag = true;
    int line = 0;
    int _calculatePage = 0;
    int _currentClampHeight = 0;

    void CheckText(std::string_view input);
    int PageCount() const { return static_cast<int>(allContent.size()); }
    // Sets target's text to page index; an index outside the pages (or no target) raises
    // std::out_of_range naming "index" (or "target").
    void ShowPage(int index, Text* target);

protected:
    void OnDestroy() override;

private:
    void NewLine();
    void Place(char32_t c, float advance);
    int LimitFor(int page) const;
};

}  // namespace tessary
