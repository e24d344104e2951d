// Each writer (PNG, BMP, ICO, lossless WebP) round-tripped through the decoder: a picture built
// from the input must come back with the same pixels; a lossy WebP of it must come back opaque
// at its size.

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "imaging/alpha_mask.h"
#include "imaging/codecs/bmp.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/ico.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/webp.h"
#include "imaging/rgb_only.h"
#include "imaging/working_image.h"

namespace {

using vexlora::fuzz::require;

// Two bytes give the size (1..64 each way), the rest the pixels, repeated as needed.
QImage picture_from(const uint8_t* data, size_t size) {
    if (size < 3) {
        return QImage();
    }
    const int width = data[0] % 64 + 1;
    const int height = data[1] % 64 + 1;
    QImage image = vexlora::allocate_working_image(width, height);
    const uint8_t* pixels = data + 2;
    const size_t count = size - 2;
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < 4 * width; ++x) {
            row[x] = pixels[at];
            at = (at + 1) % count;
        }
    }
    return image;
}

bool same_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vexlora::fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QImage image = picture_from(data, size);
    if (image.isNull()) {
        return -1;
    }
    require(same_pixels(vexlora::decode_image_bytes(vexlora::encode_png(image)), image),
            "PNG keeps every pixel");
    require(same_pixels(vexlora::decode_image_bytes(vexlora::encode_bmp(image)), image),
            "BMP keeps every pixel");
    require(same_pixels(vexlora::decode_image_bytes(vexlora::encode_ico(image)), image),
            "ICO keeps every pixel");
    require(same_pixels(vexlora::decode_image_bytes(
                            vexlora::encode_webp_at_quality(image, vexlora::WEBP_LOSSLESS_QUALITY)),
                        image),
            "lossless WebP keeps every pixel");
    const QImage opaque = vexlora::rgb_only(image);
    const QImage lossy = vexlora::decode_image_bytes(vexlora::encode_webp_at_quality(opaque, 50));
    require(lossy.size() == image.size() && !vexlora::has_transparency(lossy),
            "lossy WebP keeps the size and stays opaque");
    return 0;
}
