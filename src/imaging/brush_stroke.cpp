/*
 * Paints a capsule-shaped soft brush onto a cut-out's alpha. brush_segment_rect bounds the
 * capsule, each pixel centre inside it is measured against the segment, and brush_weight turns
 * that distance into a strength that either raises alpha (keep, which also copies the photo's RGB)
 * or lowers it (remove). Alpha moves only by max or min with the weight, so repeating a segment
 * changes nothing more. parallel_rows shares out the rows, and each worker writes only the rows it
 * is given.
 */
#include "imaging/brush_stroke.h"

#include <algorithm>
#include <cmath>

#include "imaging/parallel_rows.h"

namespace vexlora {
namespace {

constexpr double HARD_SHARE = 0.5;  // the share of the radius painted at full strength

// Squared distance from p to the segment from a along ab (whose squared length is given).
inline double squared_distance_to_segment(QPointF p, QPointF a, QPointF ab, double length_squared) {
    // t is p's projection onto the segment, clamped to its ends; a zero-length segment, as from a
    // single click, measures from a alone, so the capsule becomes a disc.
    const QPointF ap = p - a;
    const double t = length_squared > 0
                         ? std::clamp(QPointF::dotProduct(ap, ab) / length_squared, 0.0, 1.0)
                         : 0.0;
    const QPointF off = ap - t * ab;
    return QPointF::dotProduct(off, off);
}

}  // namespace

double brush_weight(double distance, double radius) {
    if (radius <= 0 || distance >= radius) {
        return 0.0;
    }
    const double hard = radius * HARD_SHARE;
    if (distance <= hard) {
        return 1.0;
    }
    // t falls from 1 at the hard edge to 0 at the radius, and 3t² − 2t³ has a flat slope at both
    // ends; with radius 10 and distance 7.5, t = 0.5 and the weight is 0.5.
    const double t = (radius - distance) / (radius - hard);
    return t * t * (3 - 2 * t);
}

QRect brush_segment_rect(QPointF from, QPointF to, double radius, QSize picture) {
    if (radius <= 0) {
        return {};
    }
    // floor and ceil widen the box to whole pixels; both corners are included, and intersecting
    // with the picture removes negative or out-of-range coordinates.
    const int left = int(std::floor(std::min(from.x(), to.x()) - radius));
    const int top = int(std::floor(std::min(from.y(), to.y()) - radius));
    const int right = int(std::ceil(std::max(from.x(), to.x()) + radius));
    const int bottom = int(std::ceil(std::max(from.y(), to.y()) + radius));
    return QRect(QPoint(left, top), QPoint(right, bottom))
        .intersected(QRect(QPoint(0, 0), picture));
}

QRect paint_brush_segment(QImage& cut_out, const QImage& photo, QPointF from, QPointF to,
                          double radius, BrushAction action) {
    const QRect area = brush_segment_rect(from, to, radius, cut_out.size());
    if (area.isEmpty() || cut_out.format() != QImage::Format_RGBA8888) {
        return {};
    }
    // Colours are copied only when the photo lines up pixel for pixel with the cut-out in the same
    // format; otherwise keep raises alpha alone.
    const bool photo_colours = action == BrushAction::Keep && photo.size() == cut_out.size() &&
                               photo.format() == QImage::Format_RGBA8888;
    uchar* const bits = cut_out.bits();  // detaches once, before the rows run in parallel
    const qsizetype stride = cut_out.bytesPerLine();
    const QPointF ab = to - from;
    const double length_squared = QPointF::dotProduct(ab, ab);
    const double outer_squared = radius * radius;
    // Comparing squared distances avoids a square root for pixels outside the brush and in its
    // full-strength core; only the soft ring calls brush_weight.
    const double hard_squared = outer_squared * HARD_SHARE * HARD_SHARE;
    parallel_rows(
        area.height(),
        [&](int first, int end) {
            for (int y = area.top() + first; y < area.top() + end; ++y) {
                uchar* row = bits + y * stride;
                const uchar* photo_row = photo_colours ? photo.constScanLine(y) : nullptr;
                for (int x = area.left(); x <= area.right(); ++x) {
                    // Pixel centres, so a brush at (x + 0.5, y + 0.5) is centred on pixel (x, y).
                    const double squared = squared_distance_to_segment(QPointF(x + 0.5, y + 0.5),
                                                                       from, ab, length_squared);
                    if (squared >= outer_squared) {
                        continue;
                    }
                    const double weight =
                        squared <= hard_squared ? 1.0 : brush_weight(std::sqrt(squared), radius);
                    uchar* pixel = row + 4 * x;
                    // For example, weight 0.5 gives 127.5, which lround rounds to 128.
                    const int level = int(std::lround(255 * weight));
                    if (action == BrushAction::Keep) {
                        if (photo_row) {
                            std::copy_n(photo_row + 4 * x, 3, pixel);
                        }
                        // A pixel already at alpha 200 keeps it under a weaker pass, so going over
                        // the same place again never lowers what keep has raised.
                        pixel[3] = uchar(std::max<int>(pixel[3], level));
                    } else {
                        // Weight 1 drives alpha to 0; weight 0.5 caps it at 127.
                        pixel[3] = uchar(std::min<int>(pixel[3], 255 - level));
                    }
                }
            }
        },
        64);
    return area;
}

}  // namespace vexlora
