/*
 * Reads each pixel's fourth byte, the alpha of a 32-bit RGBA pixel, in three ways: a parallel test
 * for any pixel below 255, a serial scan for the bounding rectangle of pixels above 0, and a copy
 * of alpha into an opaque grey image. Only has_transparency converts other formats itself; the
 * other two index four bytes per pixel, so they expect that layout already.
 */
#include "imaging/alpha_mask.h"

#include <algorithm>
#include <atomic>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {

bool has_transparency(const QImage& image) {
    if (image.isNull() || !image.hasAlphaChannel()) {
        return false;
    }
    // Any other format with alpha is converted once and the test is run again on the copy, whose
    // format then matches, so the recursion goes one level deep.
    if (image.format() != QImage::Format_RGBA8888) {
        return has_transparency(image.convertToFormat(QImage::Format_RGBA8888));
    }
    // On every core, each row's alpha bytes ANDed together (no branch per pixel); a stripe
    // stops once any stripe has found a transparent pixel.
    std::atomic<bool> found{false};
    parallel_rows(image.height(), [&](int first, int end) {
        // The flag is checked only between rows, so a stripe finishes the row it is on before it
        // stops.
        for (int y = first; y < end && !found.load(std::memory_order_relaxed); ++y) {
            const uchar* row = image.constScanLine(y);
            uchar all = 255;
            for (int x = 0; x < image.width(); ++x) {
                all &= row[4 * x + 3];
            }
            // Any alpha below 255 clears at least one bit of the AND; for example 255 & 254 = 254.
            if (all != 255) {
                found = true;
            }
        }
    });
    return found;
}

QRect subject_bounds(const QImage& image) {
    // Left starts at the width so std::min can lower it; top still below 0 at the end means no row
    // had a visible pixel.
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (row[4 * x + 3] != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first < 0) {
            continue;
        }
        top = top < 0 ? y : top;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) {
        return QRect();
    }
    // A QRect built from two points includes both corners, so a single visible pixel at (3, 5)
    // gives a 1×1 rectangle.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage alpha_as_grey(const QImage& image) {
    QImage grey = allocate_working_image(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar alpha = in[4 * x + 3];
            out[4 * x] = alpha;
            out[4 * x + 1] = alpha;
            out[4 * x + 2] = alpha;
            out[4 * x + 3] = 255;
        }
    }
    return grey;
}

}  // namespace vexlora
