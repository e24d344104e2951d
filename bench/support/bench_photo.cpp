/*
 * Provides the one picture every benchmark measures: a decoded file when VEXLORA_BENCH_PHOTO names
 * one, otherwise a generated 4000 × 3000 image. The generated picture blends smooth sine and
 * linear gradients with seeded random noise, so it is identical on every run. The result is built
 * once on first use and then shared by reference.
 */
#include "support/bench_photo.h"

#include <QtGlobal>
#include <cmath>
#include <random>

#include "imaging/codecs/decode.h"
#include "imaging/working_image.h"

namespace vexlora::bench {
namespace {

QImage synthetic_photo(int width, int height) {
    QImage image = allocate_working_image(width, height);
    // A fixed seed makes the noise, and so every benchmark's input, repeat exactly from run to
    // run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            // Base values per channel come from u and v in [0, 1); at x = 0, y = 0 they are {0,
            // 40, 120}, and noise plus qBound keeps each byte within 0..255.
            const int base[3] = {int(200 * u + 30 * std::sin(v * 9)), int(160 * v + 40),
                                 int(120 + 80 * std::sin(u * 7 + v * 5))};
            for (int c = 0; c < 3; ++c) {
                row[4 * x + c] = uchar(qBound(0, base[c] + noise(random), 255));
            }
            // The fourth byte of each 4-byte pixel is set to 255, so the picture is fully opaque.
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

}  // namespace

const QImage& bench_photo() {
    // A function-local static is initialised once, so the variable is read and the picture made or
    // decoded only on the first call.
    static const QImage photo = [] {
        const QString path = qEnvironmentVariable("VEXLORA_BENCH_PHOTO");
        return path.isEmpty() ? synthetic_photo(4000, 3000) : decode_image_file(path);
    }();
    return photo;
}

}  // namespace vexlora::bench
