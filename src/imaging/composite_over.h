#pragma once

#include <QImage>

namespace vexlora {

// Places `foreground` over `background` (same size, straight alpha, a and c scaled 0..1):
// alpha = af + ab(1 − af); colour = (cf·af + cb·ab(1 − af)) / alpha; where af is 0 the background
// pixel is kept unchanged. Throws std::invalid_argument when the sizes differ and
// std::bad_alloc when the result cannot be allocated.
QImage composite_over(const QImage& foreground, const QImage& background);

}  // namespace vexlora
