#pragma once
// Drawing the part of a picture that a zoomed view shows, reading only that part of the picture:
// a frame costs the view's pixels, whatever the picture's size.

#include <QImage>
#include <QPointF>
#include <opencv2/core/mat.hpp>

namespace vexlora {

// Buffers kept from one frame to the next, so panning allocates nothing.
struct ScaledViewScratch {
    cv::Mat region;         // the visible pixels (every k-th one when shrinking by much)
    cv::Mat premultiplied;  // the same, premultiplied
    cv::Mat resized;        // the shrunk region, before it is clipped to the view
};

// Draws `picture` (a working image) into `target` (premultiplied RGBA8888, its pixels the view's)
// at view point = origin + picture point × scale. Below 100 % the pixels are averaged (area),
// from 100 % to 200 % interpolated bilinearly, above 200 % and at exactly 100 % each view pixel
// takes its nearest picture pixel, so that single pixels can be inspected. Colours are
// premultiplied before they are mixed, so the colour kept under transparent pixels never shows.
// The target's pixels outside the picture are transparent.
void render_scaled_view(const QImage& picture, double scale, QPointF origin, QImage& target,
                        ScaledViewScratch& scratch);

}  // namespace vexlora
