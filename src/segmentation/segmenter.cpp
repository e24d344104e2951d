/*
 * Default box cut-out: reuses the given automatic cut-out when it has the picture's size,
 * otherwise makes one, then makes every pixel outside the box fully transparent.
 */
#include "segmentation/segmenter.h"

#include "imaging/working_image.h"

namespace vexlora {

ForegroundSegmenter::~ForegroundSegmenter() = default;

QImage ForegroundSegmenter::cut_out_in_box(const QImage& picture, const QRect& box,
                                           Cancellation* cancel, const QImage& automatic) {
    QImage result = to_working_image(!automatic.isNull() && automatic.size() == picture.size()
                                         ? automatic
                                         : cut_out_foreground(picture, cancel));
    // Clipping to the image keeps only in-image pixels; an empty intersection clears the alpha of
    // every pixel.
    const QRect inside = box & result.rect();
    for (int y = 0; y < result.height(); ++y) {
        uchar* row = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            if (!inside.contains(x, y)) {
                // Byte 3 of each four-byte pixel is its alpha; colour bytes stay as they were.
                row[4 * x + 3] = 0;
            }
        }
    }
    return result;
}

}  // namespace vexlora
