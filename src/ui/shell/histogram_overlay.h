#pragma once
// The histogram drawn translucent over a corner of the edited box: red, green and blue filled,
// luma as a light line.

#include <QPainter>
#include <QRectF>
#include <cstdint>

#include "imaging/histogram.h"

namespace vexlora {

// Where the histogram goes in a box of this rectangle: its bottom-left corner, at most
// 256 × 100, smaller in a small box.
QRectF histogram_area(const QRectF& box);

// The count that fills the plot's height: the tallest level of the body of the distribution.
// The end levels and every level above four times the typical filled one (the spikes of a
// clipped sky or shadow, at 0, 1, 254 or 255, or of a flat background) are left out and cut off
// at the top, so they do not flatten the rest.
uint64_t histogram_plot_reference(const ShownHistograms& histograms);

// The curves scaled to histogram_plot_reference.
void paint_histogram(QPainter& painter, const QRectF& area, const ShownHistograms& histograms);

}  // namespace vexlora
