#include "segmentation/second_look.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "imaging/huge_pages.h"

namespace vexlora {
namespace {

// How many network input pixels a photo pixel gets along one axis, at most one.
double resolution(int input_side, int pixels) {
    return std::min(1.0, double(input_side) / std::max(1, pixels));
}

cv::Rect widened(const cv::Rect& subject, double margin, const cv::Size& frame) {
    const int dx = int(std::lround(subject.width * margin));
    const int dy = int(std::lround(subject.height * margin));
    return cv::Rect(subject.x - dx, subject.y - dy, subject.width + 2 * dx,
                    subject.height + 2 * dy) &
           cv::Rect(cv::Point(0, 0), frame);
}

// The box around the subject's parts of at least `least_part` of the largest one.
cv::Rect main_parts_bounds(const cv::Mat& mask, const SecondLookRule& rule) {
    // The labels take four bytes a pixel: on small pages their faults cost more than the
    // labelling itself.
    const std::unique_ptr<void, decltype(&std::free)> memory(
        allocate_on_huge_pages(mask.total() * sizeof(int)), &std::free);
    cv::Mat labels = memory ? cv::Mat(mask.size(), CV_32S, memory.get()) : cv::Mat();
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(mask >= rule.subject_alpha, labels, stats,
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
    return bounds;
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

std::optional<cv::Rect> second_look_box(const cv::Mat& first, int input_side,
                                        const SecondLookRule& rule) {
    const cv::Rect subject = cv::boundingRect(first >= rule.subject_alpha);
    if (subject.empty()) {
        return std::nullopt;
    }
    const cv::Rect box = less_elongated(widened(subject, rule.margin, first.size()),
                                        rule.widest_aspect, first.size());
    const double gain_x = resolution(input_side, box.width) / resolution(input_side, first.cols);
    const double gain_y = resolution(input_side, box.height) / resolution(input_side, first.rows);
    if (std::sqrt(gain_x * gain_y) < rule.least_gain) {
        return std::nullopt;
    }
    return box;
}

cv::Mat fuse_second_look(const cv::Mat& first, const cv::Mat& second, const cv::Rect& box,
                         const SecondLookRule& rule) {
    cv::Mat fused = first.clone();
    const cv::Mat first_box = first(box);
    // A second pass that sees another subject (the crop can make a background object look
    // salient) would make the cut-out worse, not its edge better.
    const int subject = std::max(1, cv::countNonZero(first > 127));
    const int changed = cv::countNonZero((first_box > 127) != (second > 127));
    if (changed > rule.most_disagreement * subject) {
        return fused;
    }
    const cv::Mat unsure = (first_box > 0) & (first_box < 255);
    cv::Mat fused_box = fused(box);
    second.copyTo(fused_box, unsure);
    return fused;
}

void clear_stray_alpha(cv::Mat& mask, const SecondLookRule& rule) {
    if (rule.least_part <= 0) {
        return;
    }
    const cv::Rect subject = main_parts_bounds(mask, rule);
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
        if (!band.empty()) {
            cv::Mat part = mask(band);
            part.setTo(0, part < rule.subject_alpha);
        }
    }
}

}  // namespace vexlora
