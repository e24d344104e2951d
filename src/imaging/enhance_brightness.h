#pragma once

#include <QImage>

namespace vexlora {

// Brightness by a factor: every RGB value x becomes f × x (rounded, clamped); alpha 255.
QImage enhance_brightness(const QImage& image, double factor);

}  // namespace vexlora
