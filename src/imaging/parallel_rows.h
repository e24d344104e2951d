#pragma once
// Splits a picture's rows into stripes and runs them on every core.

#include <algorithm>
#include <opencv2/core/utility.hpp>

#include "core/stop_flag.h"

namespace vexlora {

// Under a stop flag, a stripe is run in pieces of this many rows (or `min_rows`, if more), and
// no piece starts once a stop is asked for.
inline constexpr int ROWS_BETWEEN_STOP_CHECKS = 256;

// Runs body(first_row, end_row) over [0, height) in stripes of at least `min_rows` rows (where
// the picture has them), on all of OpenCV's threads. When the calling thread's computation is
// asked to stop (stop_flag.h), the remaining rows are skipped and this throws Cancelled; the
// body's own thread sees the same flag, so a kernel with long rows may check it too.
template <typename Body>
void parallel_rows(int height, const Body& body, int min_rows = 1) {
    const int stripes =
        std::max(1, std::min(height / std::max(min_rows, 1), cv::getNumThreads() * 4));
    const std::atomic<bool>* stop = current_stop_flag();
    const int piece = std::max(min_rows, ROWS_BETWEEN_STOP_CHECKS);
    cv::parallel_for_(
        cv::Range(0, height),
        [&body, stop, piece](const cv::Range& rows) {
            if (!stop) {
                body(rows.start, rows.end);
                return;
            }
            const StopFlagScope scope(stop);
            for (int first = rows.start; first < rows.end && !stop_requested(stop);
                 first += piece) {
                body(first, std::min(first + piece, rows.end));
            }
        },
        stripes);
    if (stop_requested(stop)) {
        throw Cancelled();
    }
}

}  // namespace vexlora
