#pragma once
// The cut-out inside the user's box: the network sees the box (with a margin, squared as the
// second look's box is) at its full input size; outside the box everything is background, and
// inside the box pass's alpha is kept but where the automatic cut-out of the whole picture is
// surer of a pixel.

#include <opencv2/core/mat.hpp>

namespace vexlora {

struct BoxPassRule {
    // The box is widened on each side by this share of its size before the network sees it, so
    // the subject's edge is not at the input's border; a wider margin shrinks the subject in the
    // network's input and costs its worst subjects more. The box pass alone loses parts the
    // automatic cut-out keeps, so this tight a margin is only right with the fusion below.
    // bench_truth_set with VEXLORA_TRUTH_BOX_RULES=1 compares margins, squarings and fusions.
    double margin = 0.075;
    // ... and grown along its short side until its long side is at most this many times it.
    double widest_aspect = 2.0;
    // A pixel's certainty is how far its alpha is from one half (0 to 255). Inside the box the
    // automatic cut-out's alpha is taken where its certainty exceeds the box pass's by more than
    // this; above 255 it never is, and no automatic pass is run for it. Taking it wherever it
    // is surer keeps the parts the box pass loses, which no margin or squaring of the box pass
    // alone makes up for (bench_truth_set, VEXLORA_TRUTH_BOX_RULES=1). When the picture's
    // automatic cut-out is already known (kept from an earlier cut-out) it costs nothing;
    // otherwise it is a second pass.
    int automatic_surer_by = 0;

    bool uses_automatic() const { return automatic_surer_by <= 255; }
};

// The part of a `frame` picture the network sees for `box` (which lies within it).
cv::Rect box_pass_region(const cv::Rect& box, const cv::Size& frame, const BoxPassRule& rule = {});

// The mask of a `frame` picture: 0 outside `box`; inside, the box pass's alpha (`box_alpha`,
// CV_8U of `region`'s size, where `region` holds `box`), or the automatic cut-out's
// (`automatic`, CV_8U of the frame's size; empty when there is none) where the rule says it is
// surer.
cv::Mat fused_box_pass(const cv::Size& frame, const cv::Rect& box, const cv::Mat& box_alpha,
                       const cv::Rect& region, const cv::Mat& automatic,
                       const BoxPassRule& rule = {});

}  // namespace vexlora
