#pragma once

#include <QImage>

namespace vexlora {

// Colour by a factor: blends every pixel with its own luma (BT.601, rounded to the nearest
// level) copied into all three channels; alpha 255. Factor 0 gives greyscale.
QImage enhance_color(const QImage& image, double factor);

}  // namespace vexlora
