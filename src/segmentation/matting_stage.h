#pragma once
// The matting stage: after the edge stage, the regions the network was unsure of (grass,
// flowers, water, background seen through branches and wheels) are decided from the photo's
// colours. A trimap of the cut-out's sure parts, corrected by GrabCut where a colour test agrees
// (and, inside the user's box, by the background colours within the subject), seeds a
// closed-form matting solve over the unknown region, cropped and downscaled to a capped size.
// One code path for the automatic cut-out and the user's box.

#include <opencv2/core/mat.hpp>
#include <optional>

#include "segmentation/closed_form_matting.h"
#include "segmentation/colour_likelihood.h"
#include "segmentation/matting_trimap.h"

namespace vexlora {

class Cancellation;

struct MattingRule {
    // Distances are given at this picture width and scaled with the picture.
    double reference_width = 3000;
    SeedRule subject;
    SeedRule background;  // the same rule on 255 − alpha: alpha ≤ 0.01, or ≤ 0.05
    // Inside the user's box the subject's seeds start at the loose level.
    int box_sure_subject = 243;
    bool grabcut = true;
    GrabCutRule cut;
    // Inside the user's box only: on the automatic path it took true grass from a subject.
    bool interior_holes = false;
    HoleRule holes;
    ColourLikelihoodRule colours;
    // The solve: the unknown region's box plus this margin, downscaled by area averaging to at
    // most `finest_scale` and to at most `most_unknowns` unknown pixels.
    double crop_margin = 24;
    // On the truth set 200,000 unknowns and a tolerance of 1e-4 kept the quality of 400,000 and
    // 1e-7 (mean error 0.37x the single pass against 0.36x) at about two thirds of the time.
    double finest_scale = 0.5;
    double most_unknowns = 200000;
    ClosedFormRule solve{1e-7, 1e-4, 2000};
};

// What the stage did, for the benchmarks.
struct MattingReport {
    int unknown_pixels = 0;  // at the picture's size
    double scale = 0;
    bool flips_taken = false;
    ClosedFormReport solve;
    // Where the time went, in seconds.
    double seeds_s = 0;
    double grabcut_s = 0;
    double holes_s = 0;
    double solve_s = 0;
};

// Replaces `mask` (CV_8U, the cut-out's alpha of `photo`, CV_8UC4 RGBA) by the matted alpha:
// seeds exactly 0 or 255, the unknown region solved, nothing else changed. `user_box`, when
// given, is the user's box (outside it the mask is background). Cancellable between phases
// and inside the solve (throws Cancelled).
void matte_unsure_regions(const cv::Mat& photo, cv::Mat& mask,
                          const std::optional<cv::Rect>& user_box, const MattingRule& rule,
                          Cancellation* cancel, MattingReport* report = nullptr);

}  // namespace vexlora
