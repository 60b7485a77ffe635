#pragma once
// PNG files of pictures (stb's writer and reader) and a pixel-by-pixel comparison of two pictures.
// Files hold the top row first, as every image viewer expects; Picture rows start at the bottom.
#include <string>

#include "platform/ui/UiPicture.h"

namespace tessary {

// False with `error` set when the file cannot be written.
bool WritePicturePng(const Picture& picture, const std::string& path, std::string& error);
// False with `error` set when the file does not read as an image (PNG or another format stb reads).
bool ReadPicturePng(const std::string& path, Picture& picture, std::string& error);

struct PictureDifference {
    bool sameSize = true;
    long long differing = 0;  // pixels with a channel further apart than the tolerance
    int largest = 0;          // the largest channel difference seen (0..255)
};
// Compares channel by channel; `tolerance` is the channel difference (0..255) still counted as equal.
PictureDifference ComparePictures(const Picture& a, const Picture& b, int tolerance);

}  // namespace tessary
