#pragma once

#include <QImage>

namespace vexlora {

// Gaussian blur of all four channels with the given standard deviation in pixels (0: a copy).
// Edge pixels are repeated beyond the border. Any finite deviation gives a sound result (a huge
// one tends to the mean of the four corners); the cost does not grow with the deviation.
QImage gaussian_blur(const QImage& image, double sigma);

}  // namespace vexlora
