#pragma once
// The client's UI pictures: --screenshot-at N --screenshot FILE.png and --compare-pictures A B.
#include <string>

namespace tessary {
class World;
}

namespace tessary::client {

// Draws the world's canvases at the screen size into a PNG; false (error logged) when it cannot be
// written.
bool WriteScreenshot(World& world, const std::string& path, long long frame);

// Compares two PNG pictures pixel by pixel and prints what differs. Exit code 0 when every channel
// is within `tolerance`, 1 when pictures differ, 2 when one does not read.
int ComparePictureFiles(const std::string& first, const std::string& second, int tolerance);

}  // namespace tessary::client
