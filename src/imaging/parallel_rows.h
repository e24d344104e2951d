#pragma once
// Splits a picture's rows into stripes and runs them on every core.

#include <algorithm>
#include <opencv2/core/utility.hpp>

namespace vexlora {

// Runs body(first_row, end_row) over [0, height) in stripes of at least `min_rows` rows (where
// the picture has them), on all of OpenCV's threads.
template <typename Body>
void parallel_rows(int height, const Body& body, int min_rows = 1) {
    const int stripes =
        std::max(1, std::min(height / std::max(min_rows, 1), cv::getNumThreads() * 4));
    cv::parallel_for_(
        cv::Range(0, height), [&body](const cv::Range& rows) { body(rows.start, rows.end); },
        stripes);
}

}  // namespace vexlora
