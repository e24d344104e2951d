#pragma once

#include <QImage>
#include <QSize>

namespace vexlora {

// Resizes a working image to exactly width × height (aspect ratio not kept) with Lanczos
// resampling. Throws on a size beyond the allocation limit or on failure.
QImage resize_lanczos(const QImage& image, int width, int height);

// For tests: the same resize with the runs of columns capped (0: as memory requires) and the
// down-first order allowed or not, so that the pieces can be checked against each other.
struct ResampleOptions {
    int max_run_columns = 0;
    bool allow_down_first = true;
};
QImage resize_lanczos(const QImage& image, int width, int height, const ResampleOptions& options);

// The working memory one worker of that resize holds besides the source and the result. Throws
// std::length_error naming the limit when even the smallest piece of the work would not fit.
qint64 resize_scratch_bytes(QSize source, int width, int height);

}  // namespace vexlora
