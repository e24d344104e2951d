#pragma once
// The second look at the subject: where the first mask's subject, with a margin, fills a small
// enough part of the frame, the network sees that box again at its full input size, and the two
// masks are fused where the first one is unsure.

#include <opencv2/core/mat.hpp>
#include <optional>

namespace vexlora {

struct SecondLookRule {
    // The subject's box: the first mask's pixels of at least this alpha, widened on each side by
    // this share of the box's size.
    int subject_alpha = 64;
    double margin = 0.10;
    // The second pass runs when it sees the box at least this many times the first pass's
    // resolution along both axes (a network input pixel never counts for more than a photo
    // pixel).
    double least_gain = 1.25;
    // The first mask is unsure where its alpha lies strictly between 0 and 255; elsewhere it is
    // kept. The second pass is trusted only when it agrees with the first where that one is sure:
    // the sure pixels it contradicts, as a share of the first pass's subject, stay below this.
    double most_disagreement = 0.05;
};

// The box to look at again (in the mask's pixels), or nothing when a second pass would not
// see the subject clearly better. `first` is CV_8U; `input_side` is the network's input side.
std::optional<cv::Rect> second_look_box(const cv::Mat& first, int input_side,
                                        const SecondLookRule& rule = {});

// The first mask with the second pass's mask of `box` (CV_8U, the box's size) fused in: in the
// first mask's unsure band inside the box, the second pass's alpha; the first mask elsewhere,
// and everywhere when the second pass contradicts the first where that one is sure.
cv::Mat fuse_second_look(const cv::Mat& first, const cv::Mat& second, const cv::Rect& box,
                         const SecondLookRule& rule = {});

}  // namespace vexlora
