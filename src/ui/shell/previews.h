#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

namespace vexlora {

// The largest size with the image's aspect ratio that fits in the target (small pictures grow).
QSize fitted_size(const QSize& image_size, const QSize& target);

// A pixmap of the image fitted to the target box, built from the pixels directly. With a device
// pixel ratio above 1 the pixmap holds that many more pixels, so previews stay sharp.
QPixmap image_to_qpixmap(const QImage& image, const QSize& target, qreal device_pixel_ratio = 1.0);

}  // namespace vexlora
