#pragma once

#include <QImage>

namespace vexlora {

// Median of the 3 × 3 neighbourhood per RGB channel (edge pixels repeated); alpha 255.
QImage median_3x3(const QImage& image);

}  // namespace vexlora
