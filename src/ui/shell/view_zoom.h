#pragma once
// The arithmetic of zooming and panning the preview boxes, without widgets. Everything is in
// view pixels, which are device pixels: on a high-density screen 100 % is one picture pixel per
// device pixel.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace vexlora {

constexpr double ZOOM_STEP = 1.25;
constexpr double ACTUAL_PIXELS = 1.0;  // 100 %
constexpr double MOST_ZOOM = 8.0;      // 800 %

// What both boxes show: the whole picture fitted to the box, or `zoom` view pixels per pixel of
// the reference picture (the edited one) about `centre`, the picture point at the middle of the
// view relative to the picture's size (0..1 each way). Relative, so that a box whose picture has
// another size (the original beside a resized edit) shows the same part of it.
struct ViewRegion {
    bool fit = true;
    double zoom = 1.0;
    QPointF centre{0.5, 0.5};

    bool operator==(const ViewRegion& other) const {
        return fit == other.fit && zoom == other.zoom && centre == other.centre;
    }
    bool operator!=(const ViewRegion& other) const { return !(*this == other); }
};

// Where a picture lies in a view: view point = origin + picture point × scale.
struct ViewMapping {
    double scale = 1.0;
    QPointF origin;

    QPointF to_view(QPointF picture_point) const { return origin + picture_point * scale; }
    QPointF to_picture(QPointF view_point) const { return (view_point - origin) / scale; }
};

// The scale at which the whole picture just fits the view.
double fit_scale(QSize picture, QSizeF view);

// The zoom's range: from fit to 800 %; a picture that fit enlarges may still be seen at 100 %,
// and one that fit enlarges beyond 800 % is not zoomed further in.
double least_zoom(QSize reference, QSizeF view);
double most_zoom(QSize reference, QSizeF view);

// The mapping of `picture` in a view under `region`, whose zoom counts pixels of `reference`;
// `picture`'s scale follows from the widths, so both pictures show the same relative part.
// A picture smaller than the view on one side is centred on that side; a larger one never
// leaves empty room on it. Zoomed, the origin lies on whole view pixels, so that at 100 % every
// picture pixel falls on one view pixel.
ViewMapping region_mapping(QSize picture, QSize reference, QSizeF view, const ViewRegion& region);

// The region with its centre moved as far as the picture allows (see region_mapping) and its
// zoom within range; at fit's scale it is fit.
ViewRegion clamped(const ViewRegion& region, QSize reference, QSizeF view);

// A new zoom about a view point: the picture point under it stays under it, unless the picture
// would then leave empty room (it is held to the edges), or is smaller than the view (centred).
ViewRegion zoomed_about(const ViewRegion& region, double zoom, QPointF view_point, QSize reference,
                        QSizeF view);

// `steps` steps of ZOOM_STEP (negative: out) about a view point; a step that would pass fit's
// scale stops at fit.
ViewRegion zoom_stepped(const ViewRegion& region, double steps, QPointF view_point, QSize reference,
                        QSizeF view);

// The picture dragged by `view_delta` view pixels; nothing at fit.
ViewRegion panned(const ViewRegion& region, QPointF view_delta, QSize reference, QSizeF view);

// The zoom in the reference's pixels that the region shows (fit's scale at fit).
double effective_zoom(const ViewRegion& region, QSize reference, QSizeF view);

}  // namespace vexlora
