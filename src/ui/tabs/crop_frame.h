#pragma once
// The crop mode's rectangle, in the picture's own pixels: where it starts, how a drag on a corner,
// an edge or the inside changes it (the chosen ratio kept, never outside the picture), and the
// one-pixel nudge. No widget: the overlay turns the mouse and the keys into these calls.

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <optional>

#include "imaging/crop_geometry.h"

namespace vexlora {

enum class CropHandle {
    None,
    Inside,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

class CropFrame {
  public:
    // Without a ratio the shape is free.
    CropFrame(const QSize& picture, std::optional<AspectRatio> ratio);

    const QRect& rect() const { return rect_; }
    const QSize& picture() const { return picture_; }
    const std::optional<AspectRatio>& ratio() const { return ratio_; }

    // A new ratio starts again from the largest centred rectangle of it.
    void set_ratio(std::optional<AspectRatio> ratio);
    // The rectangle as a drag of `handle` by `delta` picture pixels makes it from `start` (the
    // rectangle when the button went down), so a long drag does not accumulate rounding.
    void drag(CropHandle handle, const QRect& start, const QPoint& delta);
    // The rectangle between two points of the picture (each pixel they fall on included), within
    // the picture; a ratio is not kept.
    void span(const QPointF& from, const QPointF& to);
    // Moves the rectangle, stopping at the picture's edges.
    void nudge(int dx, int dy);

  private:
    QRect resized(CropHandle handle, const QRect& start, const QPoint& delta) const;

    QSize picture_;
    std::optional<AspectRatio> ratio_;
    QRect rect_;
};

// Which part of `frame` (in view coordinates) lies under `point`: a corner or an edge within
// `grab` of it, the inside, or none.
CropHandle handle_at(const QRectF& frame, const QPointF& point, qreal grab);

}  // namespace vexlora
