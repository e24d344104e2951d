#pragma once

#include <QImage>

namespace vexlora {

// Gaussian blur of all four channels with the given standard deviation in pixels (0: a copy).
// Edge pixels are repeated beyond the border. The cost does not grow with the deviation.
QImage gaussian_blur(const QImage& image, double sigma);

}  // namespace vexlora
