#pragma once

#include <QImage>

namespace vexlora {

// Resizes a working image to exactly width × height (aspect ratio not kept) with Lanczos
// resampling. Throws on a size beyond the allocation limit or on failure.
QImage resize_lanczos(const QImage& image, int width, int height);

}  // namespace vexlora
