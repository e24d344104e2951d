#pragma once

#include <QImage>

namespace vexlora {

// Horizontal: left and right swap (a mirror image); vertical: top and bottom swap.
enum class FlipAxis { Horizontal, Vertical };

// The picture mirrored, every pixel moved exactly (alpha kept); on every core, cancellable
// between rows.
QImage flip(const QImage& image, FlipAxis axis);

}  // namespace vexlora
