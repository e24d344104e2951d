#include "segmentation/second_look.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "imaging/parallel_rows.h"

namespace vexlora {
namespace {

// How many network input pixels a photo pixel gets along one axis, at most one.
double resolution(int input_side, int pixels) {
    return std::min(1.0, double(input_side) / std::max(1, pixels));
}

// The mask's passes below run on every core: OpenCV's comparisons, counts and bounding box are
// one core's passes over 12 MB each, and a cut-out made several.

// The box around the pixels of at least `alpha`; empty when there are none.
cv::Rect bounds_at_least(const cv::Mat& mask, int alpha) {
    std::mutex merging;
    cv::Rect bounds;
    parallel_rows(mask.rows, [&](int first, int end) {
        int left = mask.cols;
        int right = -1;
        int top = -1;
        int bottom = -1;
        for (int y = first; y < end; ++y) {
            const uchar* row = mask.ptr<uchar>(y);
            int x = 0;
            while (x < mask.cols && row[x] < alpha) {
                ++x;
            }
            if (x == mask.cols) {
                continue;
            }
            int last = mask.cols - 1;
            while (row[last] < alpha) {
                --last;
            }
            left = std::min(left, x);
            right = std::max(right, last);
            top = top < 0 ? y : top;
            bottom = y;
        }
        if (top >= 0) {
            const cv::Rect stripe(left, top, right - left + 1, bottom - top + 1);
            const std::lock_guard<std::mutex> lock(merging);
            bounds = bounds.empty() ? stripe : (bounds | stripe);
        }
    });
    return bounds;
}

// Sums count_row(y) over the rows [0, rows).
template <typename CountRow>
long long rows_sum(int rows, const CountRow& count_row) {
    std::atomic<long long> total{0};
    parallel_rows(rows, [&](int first, int end) {
        long long stripe = 0;
        for (int y = first; y < end; ++y) {
            stripe += count_row(y);
        }
        total += stripe;
    });
    return total;
}

cv::Rect widened(const cv::Rect& subject, double margin, const cv::Size& frame) {
    const int dx = int(std::lround(subject.width * margin));
    const int dy = int(std::lround(subject.height * margin));
    return cv::Rect(subject.x - dx, subject.y - dy, subject.width + 2 * dx,
                    subject.height + 2 * dy) &
           cv::Rect(cv::Point(0, 0), frame);
}

// The box around the subject's parts of at least `least_part` of the largest one, found on the
// mask sampled at about the network's resolution: the first mask is its output enlarged, so the
// parts are the same there, and labelling every photo pixel was a visible share of a cut-out
// (bench_segmentation).
cv::Rect main_parts_bounds(const cv::Mat& mask, int input_side, const SecondLookRule& rule) {
    const int step = std::max(1, (std::max(mask.cols, mask.rows) + input_side - 1) / input_side);
    const cv::Size sampled_size((mask.cols + step - 1) / step, (mask.rows + step - 1) / step);
    cv::Mat sampled;
    cv::resize(mask, sampled, sampled_size, 0, 0, cv::INTER_NEAREST);
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(sampled >= rule.subject_alpha, labels, stats,
                                                       centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i) {
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    }
    cv::Rect bounds;
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= rule.least_part * largest) {
            const cv::Rect part(
                stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
            bounds = bounds.empty() ? part : (bounds | part);
        }
    }
    if (bounds.empty()) {
        return bounds;
    }
    // Back in the mask's pixels, each side out to the sample beyond it.
    const double scale_x = double(mask.cols) / sampled.cols;
    const double scale_y = double(mask.rows) / sampled.rows;
    const cv::Point first(int(std::floor((bounds.x - 1) * scale_x)),
                          int(std::floor((bounds.y - 1) * scale_y)));
    const cv::Point last(int(std::ceil((bounds.br().x + 1) * scale_x)),
                         int(std::ceil((bounds.br().y + 1) * scale_y)));
    return cv::Rect(first, last) & cv::Rect(0, 0, mask.cols, mask.rows);
}

// `box` grown along its short side, about its centre and inside the frame, until its long side
// is at most `aspect` times the short one.
cv::Rect less_elongated(cv::Rect box, double aspect, const cv::Size& frame) {
    if (aspect <= 0) {
        return box;
    }
    const auto grow = [](int& start, int& length, int wanted, int limit) {
        wanted = std::min(wanted, limit);
        if (wanted <= length) {
            return;
        }
        start = std::clamp(start - (wanted - length) / 2, 0, limit - wanted);
        length = wanted;
    };
    grow(box.y, box.height, int(std::ceil(box.width / aspect)), frame.height);
    grow(box.x, box.width, int(std::ceil(box.height / aspect)), frame.width);
    return box;
}

}  // namespace

cv::Rect looked_region(const cv::Rect& subject, double margin, double widest_aspect,
                       const cv::Size& frame) {
    return less_elongated(widened(subject, margin, frame), widest_aspect, frame);
}

std::optional<cv::Rect> second_look_box(const cv::Mat& first, int input_side,
                                        const SecondLookRule& rule) {
    const cv::Rect subject = bounds_at_least(first, rule.subject_alpha);
    if (subject.empty()) {
        return std::nullopt;
    }
    const cv::Rect box = looked_region(subject, rule.margin, rule.widest_aspect, first.size());
    const double gain_x = resolution(input_side, box.width) / resolution(input_side, first.cols);
    const double gain_y = resolution(input_side, box.height) / resolution(input_side, first.rows);
    if (std::sqrt(gain_x * gain_y) < rule.least_gain) {
        return std::nullopt;
    }
    return box;
}

void fuse_second_look(cv::Mat& mask, const cv::Mat& second, const cv::Rect& box,
                      const SecondLookRule& rule) {
    cv::Mat first_box = mask(box);
    // A second pass that sees another subject (the crop can make a background object look
    // salient) would make the cut-out worse, not its edge better.
    const long long subject =
        std::max(1LL, rows_sum(mask.rows, [&](int y) {
                     const uchar* row = mask.ptr<uchar>(y);
                     return std::count_if(row, row + mask.cols, [](uchar a) { return a > 127; });
                 }));
    const long long changed = rows_sum(box.height, [&](int y) {
        const uchar* a = first_box.ptr<uchar>(y);
        const uchar* b = second.ptr<uchar>(y);
        long long row = 0;
        for (int x = 0; x < box.width; ++x) {
            row += (a[x] > 127) != (b[x] > 127);
        }
        return row;
    });
    if (double(changed) > rule.most_disagreement * double(subject)) {
        return;
    }
    parallel_rows(box.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar* a = first_box.ptr<uchar>(y);
            const uchar* b = second.ptr<uchar>(y);
            for (int x = 0; x < box.width; ++x) {
                if (a[x] != 0 && a[x] != 255) {  // where the first pass was unsure
                    a[x] = b[x];
                }
            }
        }
    });
}

void clear_stray_alpha(cv::Mat& mask, int input_side, const SecondLookRule& rule) {
    if (rule.least_part <= 0) {
        return;
    }
    const cv::Rect subject = main_parts_bounds(mask, input_side, rule);
    if (subject.empty()) {
        return;
    }
    // Outside the box: the bands above and below it, and left and right of it.
    const cv::Rect kept = widened(subject, rule.margin, mask.size());
    const cv::Rect bands[] = {
        cv::Rect(0, 0, mask.cols, kept.y),
        cv::Rect(0, kept.br().y, mask.cols, mask.rows - kept.br().y),
        cv::Rect(0, kept.y, kept.x, kept.height),
        cv::Rect(kept.br().x, kept.y, mask.cols - kept.br().x, kept.height),
    };
    for (const cv::Rect& band : bands) {
        if (band.empty()) {
            continue;
        }
        cv::Mat part = mask(band);
        parallel_rows(part.rows, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                uchar* row = part.ptr<uchar>(y);
                std::replace_if(
                    row, row + part.cols, [&](uchar a) { return a < rule.subject_alpha; }, 0);
            }
        });
    }
}

}  // namespace vexlora
