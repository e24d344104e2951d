#pragma once
// Closed-form matting (Levin, Lischinski and Weiss 2008): the alpha that best fits a locally
// linear colour model in every 3 × 3 window, given the pixels already known. Only the windows
// that touch an unknown pixel are built, so the cost follows the unknown region; the system
// L_UU x = −L_UK α_K is solved by conjugate gradients with an incomplete-Cholesky preconditioner.

#include <opencv2/core/mat.hpp>

namespace vexlora {

class Cancellation;

struct ClosedFormRule {
    // Regularisation of each window's colour covariance.
    double epsilon = 1e-7;
    // The solve stops once the residual is this share of the right-hand side's norm ...
    double tolerance = 1e-7;
    // ... or after this many iterations (the best estimate so far is kept).
    int most_iterations = 2000;
};

// What a solve did, for the benchmarks.
struct ClosedFormReport {
    int unknowns = 0;
    int iterations = 0;
    double relative_residual = 0;
};

// `colours`: CV_32FC3, values in 0..1. `trimap`: CV_8U of the same size, 0 where the pixel is
// known background, 255 where it is known subject, anything else unknown. `guess`: CV_32F alpha
// (0..1) the solve starts from (its unknown pixels only matter); empty starts from one half.
// Returns CV_32F alpha: exactly 0 or 1 on the known pixels, the solve's (clamped to 0..1) on the
// unknown ones; with no unknown pixel the trimap itself. Between iterations a request on
// `cancel` (may be null) throws Cancelled.
cv::Mat closed_form_alpha(const cv::Mat& colours, const cv::Mat& trimap, const cv::Mat& guess,
                          const ClosedFormRule& rule, Cancellation* cancel,
                          ClosedFormReport* report = nullptr);

}  // namespace vexlora
