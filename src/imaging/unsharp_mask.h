#pragma once

#include <QImage>

namespace vexlora {

// Unsharp mask of the RGB channels: b is the value blurred by a Gaussian of standard deviation
// `radius`; where |x − b| > threshold the result is x + (x − b) × percent / 100, elsewhere x
// (a difference equal to the threshold keeps x). Alpha 255.
QImage unsharp_mask(const QImage& image, double radius, int percent, int threshold);

}  // namespace vexlora
