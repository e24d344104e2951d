#pragma once

#include <QImage>
#include <QSize>

namespace vexlora {

// Resizes a working image to exactly width × height (aspect ratio not kept) with Lanczos
// resampling. Throws on a size beyond the allocation limit or on failure.
QImage resize_lanczos(const QImage& image, int width, int height);

// The working memory one worker of that resize holds besides the source and the result. Throws
// std::length_error naming the limit when even the smallest piece of the work would not fit.
qint64 resize_scratch_bytes(QSize source, int width, int height);

}  // namespace vexlora
