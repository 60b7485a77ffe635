/*
 * Writes a drawn UI picture to a PNG file and compares two PNG files. A file error is logged or
 * printed and reported through the result; the comparison gives 0 when no pixel differs beyond the
 * tolerance, 1 for a difference and kExitBadInput for a file that cannot be read.
 */
#include "PictureCommands.h"

#include <iostream>

#include "OptionChecks.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/ui/PictureFile.h"
#include "platform/ui/UiPicture.h"

namespace tessary::client {

bool WriteScreenshot(World& world, const std::string& path, long long frame) {
    const Screen& screen = Application::Current().screen();
    const int width = screen.width();
    const int height = screen.height();
    const Picture picture = DrawUiPicture(world, width, height);
    std::string error;
    if (!WritePicturePng(picture, path, error)) {
        Log::Error("tessary-client: " + error);
        return false;
    }
    Log::InfoF("tessary-client: wrote the UI picture of frame {0} to {1} ({2}x{3})", frame, path, width,
               height);
    return true;
}

int ComparePictureFiles(const std::string& first, const std::string& second, int tolerance) {
    Picture a, b;
    std::string error;
    // The second file is not read if the first fails, so error speaks of the first failure.
    if (!ReadPicturePng(first, a, error) || !ReadPicturePng(second, b, error)) {
        std::cerr << "tessary-client: " << error << "\n";
        return kExitBadInput;
    }
    const PictureDifference d = ComparePictures(a, b, tolerance);
    // Pictures of unequal size count as different whatever the tolerance.
    if (!d.sameSize) {
        std::cout << "the pictures differ in size: " << a.width << "x" << a.height << " and " << b.width
                  << "x" << b.height << "\n";
        return 1;
    }
    std::cout << d.differing << " of " << a.pixels.size() << " pixels differ by more than " << tolerance
              << " (largest channel difference " << d.largest << ")\n";
    return d.differing == 0 ? 0 : 1;
}

}  // namespace tessary::client
