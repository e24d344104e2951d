#include "segmentation/second_look.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace vexlora {
namespace {

// How many network input pixels a photo pixel gets along one axis, at most one.
double resolution(int input_side, int pixels) {
    return std::min(1.0, double(input_side) / std::max(1, pixels));
}

}  // namespace

std::optional<cv::Rect> second_look_box(const cv::Mat& first, int input_side,
                                        const SecondLookRule& rule) {
    const cv::Rect subject = cv::boundingRect(first >= rule.subject_alpha);
    if (subject.empty()) {
        return std::nullopt;
    }
    const int dx = int(std::lround(subject.width * rule.margin));
    const int dy = int(std::lround(subject.height * rule.margin));
    const cv::Rect box =
        cv::Rect(subject.x - dx, subject.y - dy, subject.width + 2 * dx, subject.height + 2 * dy) &
        cv::Rect(0, 0, first.cols, first.rows);
    const double gain_x = resolution(input_side, box.width) / resolution(input_side, first.cols);
    const double gain_y = resolution(input_side, box.height) / resolution(input_side, first.rows);
    if (std::min(gain_x, gain_y) < rule.least_gain) {
        return std::nullopt;
    }
    return box;
}

cv::Mat fuse_second_look(const cv::Mat& first, const cv::Mat& second, const cv::Rect& box,
                         const SecondLookRule& rule) {
    cv::Mat fused = first.clone();
    const cv::Mat first_box = first(box);
    // A second pass that sees another subject (the crop can make a background object look
    // salient) would make the edge worse, not better.
    const int subject = std::max(1, cv::countNonZero(first > 127));
    const int contradicted = cv::countNonZero((first_box == 255) & (second < 128)) +
                             cv::countNonZero((first_box == 0) & (second > 127));
    if (contradicted > rule.most_disagreement * subject) {
        return fused;
    }
    const cv::Mat unsure = (first_box > 0) & (first_box < 255);
    cv::Mat fused_box = fused(box);
    second.copyTo(fused_box, unsure);
    return fused;
}

}  // namespace vexlora
