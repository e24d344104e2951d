#include "imaging/rgb_only.h"

#include "imaging/parallel_rows.h"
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
    parallel_rows(image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint8_t* row = bits + y * stride;
            for (int x = 0; x < width; ++x) {
                row[4 * x + 3] = 255;
            }
        }
    });
}

}  // namespace vexlora
