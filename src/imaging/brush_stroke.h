#pragma once
// A soft round brush painted on a cut-out's alpha. "Keep" brings the photo's own pixels back
// opaque, "remove" makes them transparent. A stroke is painted segment by segment as a capsule
// (the brush dragged from one point to the next), so a fast drag leaves no gaps and painting the
// same place twice changes nothing more: each pixel takes the strongest weight the brush reached.

#include <QImage>
#include <QPointF>
#include <QRect>

namespace vexlora {

enum class BrushAction { Keep, Remove };

// The brush's strength at `distance` from its centre: full within half the radius, then a smooth
// fall to nothing at the radius.
double brush_weight(double distance, double radius);

// The pixels the brush dragged from `from` to `to` can change, clipped to `picture`.
QRect brush_segment_rect(QPointF from, QPointF to, double radius, QSize picture);

// Paints one segment on `cut_out` (RGBA8888, straight alpha, changed in place) and returns the
// rectangle of pixels it may have changed. Keep raises alpha to the brush's weight and gives the
// painted pixels `photo`'s colours (a photo of another size, or none, leaves the colours);
// remove lowers alpha to one minus the weight and leaves the colours.
QRect paint_brush_segment(QImage& cut_out, const QImage& photo, QPointF from, QPointF to,
                          double radius, BrushAction action);

}  // namespace vexlora
