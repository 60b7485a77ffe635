/*
 * Compares each box with its last reported text: showing "A", "A", hidden, "A" returns true,
 * false, false, true, since hiding clears the record.
 */
#include "MessageShowings.h"

namespace tessary::client {

bool MessageShowings::Observe(std::size_t index, bool visible, std::string_view content) {
    if (index >= boxes_.size()) boxes_.resize(index + 1);
    Box& box = boxes_[index];
    if (!visible) {
        box.reported = false;
        box.text.clear();
        return false;
    }
    if (content.empty() || (box.reported && box.text == content)) return false;
    box.reported = true;
    box.text.assign(content);
    return true;
}

}  // namespace tessary::client
