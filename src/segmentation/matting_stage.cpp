/*
 * Decides the pixels a cut-out was unsure of. It turns the mask into a trimap, optionally
 * corrected by GrabCut flips and by interior holes inside a user box. It then solves alpha over a
 * cropped, downscaled copy of the unknown region, scales the result back up and writes it into the
 * mask. Every distance in the rule is scaled by the photo's width against the rule's reference
 * width. Cancellation is checked between phases, and the report's timings are filled in as each
 * phase runs.
 */
#include "segmentation/matting_stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "core/cancellation.h"
#include "imaging/parallel_rows.h"

namespace vexlora {
namespace {

// A null cancel means the stage cannot be cancelled.
void check(Cancellation* cancel) {
    if (cancel) {
        cancel->throw_if_requested();
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Only the radius is scaled; the alpha thresholds stay as they are, so a radius of 3 at scale 2
// becomes 6.
SeedRule scaled(SeedRule rule, double scale) {
    rule.radius *= scale;
    return rule;
}

// Returns nullopt when the mask has no nonzero pixel.
std::optional<cv::Rect> box_of(const cv::Mat& mask) {
    cv::Mat points;
    cv::findNonZero(mask, points);
    if (points.empty()) {
        return std::nullopt;
    }
    return cv::boundingRect(points);
}

// The trimap of the cut-out, with the GrabCut correction and the interior holes where the rule
// uses them.
cv::Mat stage_trimap(const cv::Mat& photo, const cv::Mat& mask, const cv::Rect& subject,
                     const std::optional<cv::Rect>& user_box, const MattingRule& rule, double scale,
                     Cancellation* cancel, MattingReport& report) {
    // Inside the user's box the sure level drops to box_sure_subject, which by default equals the
    // loose level.
    SeedRule subject_seeds = scaled(rule.subject, scale);
    if (user_box) {
        subject_seeds.sure = rule.box_sure_subject;
    }
    auto start = std::chrono::steady_clock::now();
    cv::Mat trimap = seed_trimap(mask, subject_seeds, scaled(rule.background, scale));
    report.seeds_s = seconds_since(start);
    // Interior holes are only opened on the user-box path, never on the automatic one.
    const bool holes = user_box && rule.interior_holes;
    // Returning here skips building the colour likelihood, which only GrabCut and the holes use.
    if (!rule.grabcut && !holes) {
        return trimap;
    }
    check(cancel);
    // Built once and shared by the GrabCut guard and the hole finder.
    const ColourLikelihood colours(photo, mask, subject, rule.colours);
    if (rule.grabcut) {
        check(cancel);
        start = std::chrono::steady_clock::now();
        GrabCutRule cut = rule.cut;
        cut.opening *= scale;
        // The GrabCut scale is divided by the photo's scale, so the work is about the same as at
        // the reference width. It is capped at 1. For example, at 6000 px wide, 0.25 becomes
        // 0.125; at 600 px wide, 1.25 is capped to 1.
        cut.scale = std::min(1.0, cut.scale / scale);  // the pixels it has at the reference width
        const cv::Mat flips = grabcut_flips(photo, mask, subject, user_box, colours, cut);
        report.flips_taken = !flips.empty();
        apply_flips(trimap, flips, cut.margin * scale);
        report.grabcut_s = seconds_since(start);
    }
    if (holes) {
        check(cancel);
        start = std::chrono::steady_clock::now();
        HoleRule hole = rule.holes;
        hole.least_distance *= scale;
        hole.opening *= scale;
        hole.growth *= scale;
        open_interior_holes(trimap, photo, mask, colours, hole);
        report.holes_s = seconds_since(start);
    }
    return trimap;
}

// A low-resolution pixel is a seed only when all the pixels it averages are seeds of that side.
cv::Mat downscaled_trimap(const cv::Mat& trimap, const cv::Size& size) {
    cv::Mat subject;
    cv::Mat background;
    // Area averaging of a 0/255 mask gives 255 only where every source pixel was a seed of that
    // side.
    cv::resize(trimap == 255, subject, size, 0, 0, cv::INTER_AREA);
    cv::resize(trimap == 0, background, size, 0, 0, cv::INTER_AREA);
    cv::Mat small(size, CV_8U, cv::Scalar(UNKNOWN));
    small.setTo(255, subject == 255);
    small.setTo(0, background == 255);
    return small;
}

}  // namespace

void matte_unsure_regions(const cv::Mat& photo, cv::Mat& mask,
                          const std::optional<cv::Rect>& user_box, const MattingRule& rule,
                          Cancellation* cancel, MattingReport* out) {
    CV_Assert(photo.type() == CV_8UC4 && mask.type() == CV_8U && photo.size() == mask.size());
    MattingReport report;
    // With no pixel at 128 or above, the mask is returned unchanged and `out` is not written.
    const auto subject = box_of(mask >= 128);
    if (!subject) {
        return;  // no subject to decide the unsure parts of
    }
    // For example, a 1500 px wide photo against a 3000 px reference gives a scale of 0.5.
    const double scale = photo.cols / rule.reference_width;
    check(cancel);
    const cv::Mat trimap =
        stage_trimap(photo, mask, *subject, user_box, rule, scale, cancel, report);
    check(cancel);
    const cv::Mat unknown = (trimap != 0) & (trimap != 255);
    report.unknown_pixels = cv::countNonZero(unknown);
    const auto unknown_box = box_of(unknown);
    // Without unknown pixels the solve is skipped, but the seeds below are still written.
    if (unknown_box) {
        const int margin = int(std::lround(rule.crop_margin * scale));
        const cv::Rect crop =
            cv::Rect(unknown_box->x - margin, unknown_box->y - margin,
                     unknown_box->width + 2 * margin, unknown_box->height + 2 * margin) &
            cv::Rect(0, 0, photo.cols, photo.rows);
        // Scaling both sides by s divides the unknown count by s², capped at finest_scale. For
        // example, 3,200,000 unknowns give sqrt(200000/3200000) = 0.25, while 100,000 give 1.41,
        // capped to 0.5. unknown_pixels is nonzero here because a box was found.
        report.scale = std::min(rule.finest_scale,
                                std::sqrt(rule.most_unknowns / double(report.unknown_pixels)));
        // The solve always gets at least a 3 × 3 image.
        const cv::Size small(std::max(3, int(std::lround(crop.width * report.scale))),
                             std::max(3, int(std::lround(crop.height * report.scale))));
        cv::Mat colours;
        cv::resize(photo(crop), colours, small, 0, 0, cv::INTER_AREA);
        // The solve takes RGB floats in [0, 1], and the current mask, downscaled, serves as its
        // guess.
        cv::cvtColor(colours, colours, cv::COLOR_RGBA2RGB);
        colours.convertTo(colours, CV_32FC3, 1.0 / 255.0);
        cv::Mat guess;
        cv::resize(mask(crop), guess, small, 0, 0, cv::INTER_AREA);
        guess.convertTo(guess, CV_32F, 1.0 / 255.0);
        const auto start = std::chrono::steady_clock::now();
        const cv::Mat small_trimap = downscaled_trimap(trimap(crop), small);
        check(cancel);
        const cv::Mat solved =
            closed_form_alpha(colours, small_trimap, guess, rule.solve, cancel, &report.solve);
        cv::Mat alpha;
        // Upscaled linearly back to the crop and copied only onto unknown pixels, so seeds inside
        // the crop keep their values.
        cv::resize(solved, alpha, crop.size(), 0, 0, cv::INTER_LINEAR);
        alpha.convertTo(alpha, CV_8U, 255.0);
        alpha.copyTo(mask(crop), unknown(crop));
        report.solve_s = seconds_since(start);
    }
    // Forces every seed to exactly 0 or 255, also outside the crop.
    mask.setTo(255, trimap == 255);
    mask.setTo(0, trimap == 0);
    if (out) {
        *out = report;
    }
}

}  // namespace vexlora
