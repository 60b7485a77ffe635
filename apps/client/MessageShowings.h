#pragma once
// MessageShowings: which of the update window's message boxes have started a new showing, so that
// each showing is reported once. A box is known by its index in the window's creation-ordered list
// (boxes are reused, never removed).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::client {

class MessageShowings {
public:
    // One box's state now. True when it is visible with a text that was not reported for this showing:
    // it was hidden (or unseen) before, or it shows another text than the one reported. A visible box
    // without text waits until it has one.
    bool Observe(std::size_t index, bool visible, std::string_view content);
    // Forgets every box (another window).
    void Reset() { boxes_.clear(); }

private:
    struct Box {
        bool reported = false;
        std::string text;
    };
    std::vector<Box> boxes_;
};

}  // namespace tessary::client
