#pragma once

#include <QImage>

namespace vexlora {

// A turn by a whole number of quarters, clockwise as seen on the screen.
enum class QuarterTurn { Clockwise90 = 90, Clockwise180 = 180, Clockwise270 = 270 };

// The picture turned, every pixel moved exactly (alpha kept); on every core, cancellable
// between rows.
QImage turn_clockwise(const QImage& image, QuarterTurn turn);

}  // namespace vexlora
