#pragma once

#include <QImage>
#include <QPoint>

namespace vexlora {

// Places `foreground` over `background` (same size, straight alpha, a and c scaled 0..1):
// alpha = af + ab(1 − af); colour = (cf·af + cb·ab(1 − af)) / alpha; where af is 0 the background
// pixel is kept unchanged. Throws std::invalid_argument when the sizes differ and
// std::bad_alloc when the result cannot be allocated.
QImage composite_over(const QImage& foreground, const QImage& background);

// The same in `background`'s own pixels, with `foreground`'s top-left corner at `at` (cut to
// the background's edges): a small piece over a large picture costs the piece's pixels alone.
// `background` must be a working image.
void composite_over_at(QImage& background, const QImage& foreground, QPoint at);

}  // namespace vexlora
