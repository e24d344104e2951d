#pragma once

#include <QImage>

namespace vexlora {

// Sharpness by a factor: blends with the picture smoothed by 1 1 1 / 1 5 1 / 1 1 1 over 13
// (edge pixels repeated beyond the border; smoothed value rounded to the nearest level);
// alpha 255. Factor 0 gives the smoothed picture.
QImage enhance_sharpness(const QImage& image, double factor);

}  // namespace vexlora
