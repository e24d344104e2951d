#pragma once
// The histogram drawn translucent over a corner of the edited box: red, green and blue filled,
// luma as a light line.

#include <QPainter>
#include <QRectF>

#include "imaging/histogram.h"

namespace vexlora {

// Where the histogram goes in a box of this rectangle: its bottom-left corner, at most
// 256 × 100, smaller in a small box.
QRectF histogram_area(const QRectF& box);

// The curves are scaled to the tallest level between the extremes, so a clipped black or white
// spike does not flatten everything else (it is cut off at the top).
void paint_histogram(QPainter& painter, const QRectF& area, const ShownHistograms& histograms);

}  // namespace vexlora
