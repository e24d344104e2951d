/*
 * Checks a 64-bit pixel rectangle against a picture, then copies that rectangle out of the
 * picture's working-format copy, row by row, across the cores.
 */
#include "imaging/crop.h"

#include <QString>
#include <cstring>
#include <stdexcept>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {

// For example, left 10 with width 91 in a 100-pixel width fails, because 91 > 100 − 10.
bool fits_within(const PixelRectangle& r, int picture_width, int picture_height) {
    // Each side compared on its own, so that no sum can overflow.
    return r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.left < picture_width &&
           r.top < picture_height && r.width <= picture_width - r.left &&
           r.height <= picture_height - r.top;
}

QImage crop_pixels(const QImage& image, const PixelRectangle& r) {
    const QImage source = to_working_image(image);
    // The check uses the converted copy's size, which is the one the copy below reads.
    if (!fits_within(r, source.width(), source.height())) {
        throw std::invalid_argument(QStringLiteral("The rectangle %1 × %2 at (%3, %4) is not "
                                                   "within the picture, which is %5 × %6 "
                                                   "pixels.")
                                        .arg(r.width)
                                        .arg(r.height)
                                        .arg(r.left)
                                        .arg(r.top)
                                        .arg(source.width())
                                        .arg(source.height())
                                        .toStdString());
    }
    // The casts cannot narrow, because fits_within bounded both sides by int picture sizes.
    QImage result = allocate_working_image(int(r.width), int(r.height));
    result.bits();  // detached once here, not in every stripe
    // Four bytes per working pixel; left and top come from the same check, so every row copy stays
    // inside the source row.
    const size_t row_bytes = size_t(r.width) * 4;
    parallel_rows(result.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            std::memcpy(result.scanLine(y), source.constScanLine(int(r.top) + y) + r.left * 4,
                        row_bytes);
        }
    });
    return result;
}

}  // namespace vexlora
