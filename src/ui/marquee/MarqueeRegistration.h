#pragma once

namespace tessary {

// The marquee wheel, the announcement lamp and the bullet screen (components, records and
// enumerations). Safe to call more than once.
void RegisterMarqueeTypes();

}  // namespace tessary
