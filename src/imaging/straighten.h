#pragma once

#include <QImage>

namespace vexlora {

// The picture turned about its centre by `degrees` (positive: clockwise as seen on the screen),
// then cut to straightened_size (crop_geometry.h): the largest centred rectangle of its own
// aspect ratio with no empty corner. Turned by three cubic shears (x, y, x) on premultiplied
// colours, so a transparent edge does not darken what lies beside it; alpha is kept. 0° gives
// the picture back unchanged. On every core, cancellable between rows; a non-finite angle is
// refused (std::invalid_argument).
QImage straighten(const QImage& image, double degrees);

}  // namespace vexlora
