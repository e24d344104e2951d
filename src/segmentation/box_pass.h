#pragma once
// The cut-out inside the user's box: the network sees the box (with a margin, squared as the
// second look's box is) at its full input size; outside the box everything is background, and
// inside the box pass's alpha is kept but where the automatic pass over the whole picture is
// clearly surer of a pixel.

#include <opencv2/core/mat.hpp>

namespace vexlora {

struct BoxPassRule {
    // The box is widened on each side by this share of its size before the network sees it, so
    // the subject's edge is not at the input's border.
    double margin = 0.10;
    // ... and grown along its short side until its long side is at most this many times it.
    double widest_aspect = 2.0;
    // A pixel's certainty is how far its alpha is from one half (0 to 255). Inside the box the
    // automatic pass's alpha is taken where its certainty exceeds the box pass's by more than
    // this; above 255 it never is, and the automatic pass is not run. Against the box pass alone
    // (bench_truth_set, VEXLORA_TRUTH_BOX), taking it wherever it is surer lowered the median SAD
    // by an eighth and the worst subject's by almost half (a figure with gaps the box pass
    // fills), at the price of the second pass; a margin of 100 or 50 kept less of that.
    int automatic_surer_by = 0;

    bool uses_automatic() const { return automatic_surer_by <= 255; }
};

// The part of a `frame` picture the network sees for `box` (which lies within it).
cv::Rect box_pass_region(const cv::Rect& box, const cv::Size& frame, const BoxPassRule& rule = {});

// The mask of a `frame` picture: 0 outside `box`; inside, the box pass's alpha (`box_alpha`,
// CV_8U of `region`'s size, where `region` holds `box`), or the automatic pass's
// (`automatic`, CV_8U of the frame's size; empty when it was not run) where the rule says it is
// surer.
cv::Mat fused_box_pass(const cv::Size& frame, const cv::Rect& box, const cv::Mat& box_alpha,
                       const cv::Rect& region, const cv::Mat& automatic,
                       const BoxPassRule& rule = {});

}  // namespace vexlora
