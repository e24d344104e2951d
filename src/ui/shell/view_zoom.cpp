/*
 * Computes where a picture sits in a preview view under a ViewRegion, and derives new regions by
 * clamping, zooming about a point, stepping and panning. Each region-changing function ends either
 * in clamped or in the default fit region. Its result therefore keeps the zoom between least_zoom
 * and most_zoom and the centre where no empty room shows. The centre is stored relative to the
 * reference picture. region_mapping turns it into a scale and a whole-pixel origin for any
 * picture, scaling another-sized picture by the ratio of the widths.
 */
#include "ui/shell/view_zoom.h"

#include <algorithm>
#include <cmath>

namespace vexlora {
namespace {

// Zooms this close to fit's scale are fit (a step back to it lands a rounding away).
bool at_fit_scale(double zoom, double fit) {
    // The tolerance is relative: with fit at 0.5, any zoom within 5e-10 of it counts as fit.
    return std::abs(zoom - fit) <= 1e-9 * fit;
}

// One side of the zoomed mapping, before rounding: where the picture's first pixel lies when
// `extent` view pixels of picture are centred on `centre` (relative) in `view` pixels.
double axis_origin(double view, double extent, double centre) {
    // The picture fits on this axis, so it is centred and the centre is ignored. For example, view
    // 800 and extent 400 give origin 200.
    if (extent <= view) {
        return (view - extent) / 2;
    }
    // This puts the centre point at mid-view, but holds the origin between view - extent (far edge
    // on the view's edge) and 0 (near edge on the view's edge). For example, view 800, extent 1600
    // and centre 0.1 give 400 - 160 = 240, which is clamped to 0.
    return std::clamp(view / 2 - centre * extent, view - extent, 0.0);
}

double scale_of(QSize picture, QSize reference, double zoom) {
    // With no reference size, the zoom counts the picture's own pixels. Otherwise a picture 2000
    // wide beside a 1000-wide reference at zoom 1 gets scale 0.5, so both show the same relative
    // part.
    return reference.isEmpty() ? zoom : zoom * reference.width() / picture.width();
}

QPointF unrounded_origin(QSize picture, QSize reference, QSizeF view, const ViewRegion& region) {
    const double scale = scale_of(picture, reference, region.zoom);
    return {axis_origin(view.width(), picture.width() * scale, region.centre.x()),
            axis_origin(view.height(), picture.height() * scale, region.centre.y())};
}

}  // namespace

double fit_scale(QSize picture, QSizeF view) {
    // An empty picture or view gives scale 1, which keeps the divisions below from running on zero
    // sizes.
    if (picture.isEmpty() || view.isEmpty()) {
        return 1.0;
    }
    return std::min(view.width() / picture.width(), view.height() / picture.height());
}

double least_zoom(QSize reference, QSizeF view) {
    // A large picture that fits at 0.25 has least zoom 0.25. A small one that fits at 3.0 has
    // least zoom 1.0, so it can still be seen at 100 %.
    return std::min(fit_scale(reference, view), ACTUAL_PIXELS);
}

double most_zoom(QSize reference, QSizeF view) {
    // A tiny picture that fits at 10 keeps 10 as its most zoom rather than being held to 8.
    return std::max(fit_scale(reference, view), MOST_ZOOM);
}

ViewMapping region_mapping(QSize picture, QSize reference, QSizeF view, const ViewRegion& region) {
    if (picture.isEmpty() || view.isEmpty()) {
        // A default mapping: scale 1 and origin (0, 0).
        return {};
    }
    // At fit the picture is centred on both axes without rounding, so the origin may be
    // fractional.
    if (region.fit) {
        const double scale = fit_scale(picture, view);
        return {scale, QPointF(view.width() - picture.width() * scale,
                               view.height() - picture.height() * scale) /
                           2};
    }
    const QPointF origin = unrounded_origin(picture, reference, view, region);
    return {scale_of(picture, reference, region.zoom),
            QPointF(std::round(origin.x()), std::round(origin.y()))};
}

double effective_zoom(const ViewRegion& region, QSize reference, QSizeF view) {
    return region.fit ? fit_scale(reference, view) : region.zoom;
}

ViewRegion clamped(const ViewRegion& region, QSize reference, QSizeF view) {
    // A fit region comes back as a fresh default, which discards any zoom or centre left stored in
    // it.
    if (region.fit || reference.isEmpty() || view.isEmpty()) {
        return region.fit ? ViewRegion{} : region;
    }
    const double zoom =
        std::clamp(region.zoom, least_zoom(reference, view), most_zoom(reference, view));
    // A zoom that clamps onto fit's scale collapses to the fit region, so fit has only one
    // representation.
    if (at_fit_scale(zoom, fit_scale(reference, view))) {
        return ViewRegion{};
    }
    ViewRegion result{false, zoom, region.centre};
    const QPointF origin = unrounded_origin(reference, reference, view, result);
    const QSizeF extent = QSizeF(reference) * zoom;
    // The centre is recomputed from the clamped origin so that it reports what the view really
    // shows. No rounding is applied, so the stored centre stays exact.
    result.centre = QPointF((view.width() / 2 - origin.x()) / extent.width(),
                            (view.height() / 2 - origin.y()) / extent.height());
    return result;
}

ViewRegion zoomed_about(const ViewRegion& region, double zoom, QPointF view_point, QSize reference,
                        QSizeF view) {
    if (reference.isEmpty() || view.isEmpty()) {
        return region;
    }
    // The picture point under the pointer, found with the current rounded mapping before the zoom
    // changes.
    const QPointF under = region_mapping(reference, reference, view, region).to_picture(view_point);
    const double target = std::clamp(zoom, least_zoom(reference, view), most_zoom(reference, view));
    if (at_fit_scale(target, fit_scale(reference, view))) {
        return ViewRegion{};
    }
    // This origin keeps `under` at view_point at the new scale. For example, under (100, 50),
    // target 2 and view point (300, 200) give origin (100, 100).
    const QPointF origin = view_point - under * target;
    const QSizeF extent = QSizeF(reference) * target;
    const QPointF centre((view.width() / 2 - origin.x()) / extent.width(),
                         (view.height() / 2 - origin.y()) / extent.height());
    // clamped then pulls the origin back to the picture's edges, or centres a picture smaller than
    // the view.
    return clamped(ViewRegion{false, target, centre}, reference, view);
}

ViewRegion zoom_stepped(const ViewRegion& region, double steps, QPointF view_point, QSize reference,
                        QSizeF view) {
    const double now = effective_zoom(region, reference, view);
    const double fit = fit_scale(reference, view);
    double zoom = now * std::pow(ZOOM_STEP, steps);
    // A step that crosses fit in either direction lands exactly on it, and zoomed_about then turns
    // it into the fit region. Starting at fit, both tests fail, so the step moves away from fit.
    if ((now > fit && zoom < fit) || (now < fit && zoom > fit)) {
        zoom = fit;
    }
    return zoomed_about(region, zoom, view_point, reference, view);
}

ViewRegion panned(const ViewRegion& region, QPointF view_delta, QSize reference, QSizeF view) {
    // A fit region or an empty reference does not pan. An empty view is left to clamped.
    if (region.fit || reference.isEmpty()) {
        return region;
    }
    const QSizeF extent = QSizeF(reference) * region.zoom;
    ViewRegion moved = region;
    // Dragging right by delta moves the picture right, so the centre point moves left by delta
    // over the extent.
    moved.centre -= QPointF(view_delta.x() / extent.width(), view_delta.y() / extent.height());
    return clamped(moved, reference, view);
}

}  // namespace vexlora
