/*
 * Makes working images opaque by OR-ing 0xFF000000 into each 32-bit pixel, which on little-endian
 * hardware sets the fourth byte, the alpha of RGBA8888. rgb_only converts a copy first, and
 * make_opaque spreads the rows across parallel_rows.
 */
#include "imaging/rgb_only.h"

#include "imaging/parallel_rows.h"
#include "imaging/vector_clones.h"
#include "imaging/working_image.h"

namespace vexlora {

QImage rgb_only(const QImage& image) {
    QImage result = to_working_image(image);
    make_opaque(result);
    return result;
}

void make_opaque(QImage& image) {
    uint8_t* bits = image.bits();  // detaches from any shared copy
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    // Each worker writes its own range of rows, reached through the stride because rows may be
    // padded past width * 4 bytes.
    parallel_rows(image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            make_opaque_row(bits + y * stride, width);
        }
    });
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "alpha is the high byte of an RGBA8888 word");

VEXLORA_VECTOR_CLONES
void make_opaque_row(uint8_t* row, int width) {
    auto* pixels = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width; ++x) {
        pixels[x] |= 0xFF000000u;
    }
}

}  // namespace vexlora
