/*
 * Builds a seeded, repeatable test picture and compares pictures pixel by pixel, reading each
 * pixel as four bytes at offset 4 * x of a scan line, so every function assumes the working
 * image's four-byte layout. The comparisons take their sizes from the first picture, so callers
 * pass pictures of equal size.
 */
#pragma once
// Pictures and comparisons shared by the image-operation tests.

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <random>

#include "imaging/working_image.h"
#include "support/fixtures.h"

namespace vexlora::test {

// A photo-like picture: gradients, an edge and noise, with varying alpha.
inline QImage noisy_picture(int width, int height, unsigned seed = 7) {
    QImage image = allocate_working_image(width, height);
    // A fixed seed makes the draws, and so the picture, identical on every run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-30, 30);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Red ramps across the width and green down the height, while blue jumps from 60 to
            // 200 just past the middle, which makes the edge: for width 50, x = 25 gives red 120
            // and blue 60, and x = 26 gives blue 200.
            const int base[3] = {x * 200 / width + 20, y * 180 / height + 40,
                                 x > width / 2 ? 200 : 60};
            for (int c = 0; c < 3; ++c) {
                // Noise of up to ±30 is clamped, so values near 0 or 255 saturate rather than
                // wrap.
                row[4 * x + c] = uchar(std::clamp(base[c] + noise(random), 0, 255));
            }
            // Alpha cycles with (x * 7 + y) % 256, so pixel (0, 0) is fully transparent and (3, 2)
            // has 23.
            row[4 * x + 3] = uchar((x * 7 + y) % 256);
        }
    }
    return image;
}

// The largest difference of any RGB value, and whether every alpha is 255.
inline int max_rgb_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(int(ra[4 * x + c]) - int(rb[4 * x + c])));
            }
        }
    }
    return worst;
}

inline bool all_opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[4 * x + 3] != 255) {
                return false;
            }
        }
    }
    return true;
}

// Byte c of pixel (x, y): 0 to 2 are the colour bytes and 3 is alpha.
inline int channel(const QImage& image, int x, int y, int c) {
    return image.constScanLine(y)[4 * x + c];
}

}  // namespace vexlora::test
