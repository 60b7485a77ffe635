/*
 * Converts between Picture, whose rows start at the bottom, and PNG files, whose rows start at the
 * top, and measures how far two pictures differ. Writing and reading both go through a tightly
 * packed buffer of four bytes per pixel and flip the rows, so a picture written and read back
 * keeps its orientation.
 */
#include "platform/ui/PictureFile.h"

#include <algorithm>
#include <cstdlib>

// Private copies of stb's writer and reader: nothing else in this library sees their symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_ATTRIBUTES
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace tessary {

bool WritePicturePng(const Picture& picture, const std::string& path, std::string& error) {
    // The pixel count must match the dimensions, because the loop below reads width times height
    // pixels. The cast makes the product a size_t, so it does not overflow int.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
        error = "cannot write an empty picture to " + path;
        return false;
    }
    // Top row first in the file.
    std::vector<unsigned char> rows(static_cast<size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        // With a height of 3, picture row 0 goes to file row 2 and row 2 to file row 0.
        unsigned char* out = rows.data() + static_cast<size_t>(picture.height - 1 - y) * picture.width * 4;
        for (int x = 0; x < picture.width; ++x) {
            const Color32 c = picture.At(x, y);
            out[x * 4 + 0] = c.r;
            out[x * 4 + 1] = c.g;
            out[x * 4 + 2] = c.b;
            out[x * 4 + 3] = c.a;
        }
    }
    if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, rows.data(), picture.width * 4)) {
        error = "cannot write the picture to " + path;
        return false;
    }
    return true;
}

bool ReadPicturePng(const std::string& path, Picture& picture, std::string& error) {
    int width = 0, height = 0, channels = 0;
    // The final 4 asks stb for four channels whatever the file holds, so the loop can step by 4
    // without using channels.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        error = path + " is not a readable PNG picture (" + stbi_failure_reason() + ")";
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, Color32());
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = data + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            picture.pixels[static_cast<size_t>(y) * width + x] =
                Color32(in[x * 4 + 0], in[x * 4 + 1], in[x * 4 + 2], in[x * 4 + 3]);
        }
    }
    // stb owns the buffer, so it is released once the pixels are copied.
    stbi_image_free(data);
    return true;
}

PictureDifference ComparePictures(const Picture& a, const Picture& b, int tolerance) {
    PictureDifference result;
    if (a.width != b.width || a.height != b.height) {
        result.sameSize = false;
        // Pictures of different sizes are not compared pixel by pixel: every pixel of the larger
        // one counts as differing.
        result.differing =
            std::max(static_cast<long long>(a.pixels.size()), static_cast<long long>(b.pixels.size()));
        result.largest = 255;
        return result;
    }
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const Color32 p = a.pixels[i], q = b.pixels[i];
        // The widest of the four channel gaps: gaps of 1, 0, 3 and 0 give 3, which counts as
        // differing at tolerance 2 but not at 3.
        const int d =
            std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        // Updated before the tolerance test, so largest also reports differences that are accepted
        // as equal.
        result.largest = std::max(result.largest, d);
        if (d > tolerance) ++result.differing;
    }
    return result;
}

}  // namespace tessary
