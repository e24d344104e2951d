/*
 * Builds and corrects the matting trimap. seed_trimap marks sure subject and background from the
 * alpha, using side_seeds on each side. grabcut_flips runs GrabCut on a downscaled region round
 * the subject and returns the subject pixels it gives away, when size and colour guards accept
 * them. apply_flips writes those into the trimap. open_interior_holes turns background-coloured
 * pixels deep inside the subject into unknowns or background seeds. disc gives the elliptical
 * structuring element all of them use.
 */
#include "segmentation/matting_trimap.h"

#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "segmentation/colour_likelihood.h"

namespace vexlora {

// Negative radii give r = 0, a 1 × 1 element; a radius of 2.6 rounds to 3, giving 7 × 7.
cv::Mat disc(double radius) {
    const int r = std::max(0, int(std::lround(radius)));
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
}

cv::Mat side_seeds(const cv::Mat& side, const SeedRule& rule) {
    const cv::Mat loose = side >= rule.loose;
    cv::Mat sure = side >= rule.sure;
    // When the sure part is too small a share of the loose part, the loose part stands in for it.
    // For example, 150 sure pixels against 1000 loose, below 0.20 × 1000, gives sure = loose.
    if (cv::countNonZero(sure) < rule.least_sure_share * cv::countNonZero(loose)) {
        sure = loose;
    }
    cv::Mat depth;
    // Depth is the distance to the nearest non-sure pixel, so seeds lie more than `radius` inside.
    cv::distanceTransform(sure, depth, cv::DIST_L2, cv::DIST_MASK_5);
    cv::Mat seeds = depth > rule.radius;
    cv::Mat opened;
    cv::morphologyEx(loose, opened, cv::MORPH_OPEN, disc(rule.radius));
    cv::Mat loose_depth;
    cv::distanceTransform(loose, loose_depth, cv::DIST_L2, cv::DIST_MASK_5);
    // What the opening removed are the thin parts of the loose region; only those at least two
    // pixels inside it are added.
    const cv::Mat thin = loose & ~opened & (loose_depth >= 2);
    seeds |= thin;
    return seeds;
}

cv::Mat seed_trimap(const cv::Mat& alpha, const SeedRule& subject, const SeedRule& background) {
    // Far from anything but sure background every pixel is a background seed: the rules run
    // only on the box round the rest, with a margin wide enough that the box's edge changes no
    // seed inside the inner margin.
    cv::Mat trimap(alpha.size(), CV_8U, cv::Scalar(0));
    // Pixels that are not sure background, that is alpha > 255 − background.sure. When there are
    // none, the whole trimap is background seeds.
    cv::Mat points;
    cv::findNonZero(alpha > 255 - background.sure, points);
    if (points.empty()) {
        return trimap;
    }
    const cv::Rect frame(0, 0, alpha.cols, alpha.rows);
    // With both radii at 3 the inner margin is 7, so the kept box grows by 7 and the work box by
    // 14.
    const int inner = int(std::ceil(std::max(subject.radius, background.radius))) + 4;
    const cv::Rect rest = cv::boundingRect(points);
    const auto widened = [&](int by) {
        return cv::Rect(rest.x - by, rest.y - by, rest.width + 2 * by, rest.height + 2 * by) &
               frame;
    };
    const cv::Rect kept = widened(inner);
    const cv::Rect work = widened(2 * inner);
    const cv::Mat part = alpha(work);
    cv::Mat sides[2];
    // The two sides are independent, so they run in parallel: side 0 is the background from the
    // inverted alpha, side 1 the subject.
    cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& range) {
        for (int side = range.start; side < range.end; ++side) {
            sides[side] =
                side == 0 ? side_seeds(255 - part, background) : side_seeds(part, subject);
        }
    });
    // Pixels that neither side marks stay UNKNOWN.
    cv::Mat local(work.size(), CV_8U, cv::Scalar(UNKNOWN));
    local.setTo(0, sides[0]);
    local.setTo(255, sides[1]);
    // The kept box is shifted into work coordinates. The ring between the kept box and the work
    // box is computed but discarded, and outside the kept box the trimap stays 0.
    local(kept - work.tl()).copyTo(trimap(kept));
    return trimap;
}

namespace {

// Clears the connected parts of `flips` of which less than `least_share` has a background colour.
void keep_background_coloured_parts(cv::Mat& flips, const cv::Mat& background_colour,
                                    double least_share) {
    cv::Mat labels;
    // Label 0 is the pixels outside any flip; each label's size and background-coloured count are
    // tallied.
    const int parts = cv::connectedComponents(flips, labels, 8, CV_32S);
    std::vector<int> size(size_t(parts), 0);
    std::vector<int> coloured(size_t(parts), 0);
    for (int y = 0; y < flips.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* b = background_colour.ptr<uchar>(y);
        for (int x = 0; x < flips.cols; ++x) {
            ++size[size_t(l[x])];
            coloured[size_t(l[x])] += b[x] != 0;
        }
    }
    for (int y = 0; y < flips.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* f = flips.ptr<uchar>(y);
        for (int x = 0; x < flips.cols; ++x) {
            // Label 0 is skipped. For example, a part of 100 pixels with 40 coloured, at a share
            // of 0.5, fails 40 < 50 and is cleared.
            if (l[x] > 0 && coloured[size_t(l[x])] < least_share * size[size_t(l[x])]) {
                f[x] = 0;
            }
        }
    }
}

}  // namespace

cv::Mat grabcut_flips(const cv::Mat& photo, const cv::Mat& alpha, const cv::Rect& subject,
                      const std::optional<cv::Rect>& user_box, const ColourLikelihood& colours,
                      const GrabCutRule& rule) {
    const cv::Rect frame(0, 0, alpha.cols, alpha.rows);
    // With a 400 × 200 subject box and a reach of 0.10, rx = 40 and ry = 20.
    const int rx = int(std::lround(subject.width * rule.reach));
    const int ry = int(std::lround(subject.height * rule.reach));
    const cv::Rect reach = grown_within(subject, rx, ry, frame);
    // Some definite background around the reach, for GrabCut's background model.
    const cv::Rect region = grown_within(reach, rx, ry, frame);
    const cv::Size small(std::max(1, int(std::lround(region.width * rule.scale))),
                         std::max(1, int(std::lround(region.height * rule.scale))));
    cv::Mat colour;
    cv::cvtColor(photo(region), colour, cv::COLOR_RGBA2RGB);
    cv::resize(colour, colour, small, 0, 0, cv::INTER_AREA);
    cv::Mat small_alpha;
    cv::resize(alpha(region), small_alpha, small, 0, 0, cv::INTER_AREA);
    // Every pixel starts as probable background and becomes probable foreground where the
    // downscaled alpha is at least 128.
    cv::Mat labels(small, CV_8U, cv::Scalar(cv::GC_PR_BGD));
    labels.setTo(cv::GC_PR_FGD, small_alpha >= 128);
    cv::Mat definite(small, CV_8U, cv::Scalar(255));
    // Maps a full-size rectangle into the small image, rounding the top-left down and the
    // bottom-right up, so the mapped rectangle never shrinks.
    const auto scaled = [&](const cv::Rect& r) {
        const double sx = double(small.width) / region.width;
        const double sy = double(small.height) / region.height;
        return cv::Rect(cv::Point(int((r.x - region.x) * sx), int((r.y - region.y) * sy)),
                        cv::Point(int(std::ceil((r.br().x - region.x) * sx)),
                                  int(std::ceil((r.br().y - region.y) * sy))));
    };
    cv::Rect allowed = reach;
    if (user_box) {
        allowed &= *user_box;
    }
    // Outside the reach (and outside the user's box, when given) the labels become definite
    // background.
    definite(scaled(allowed) & cv::Rect(cv::Point(0, 0), small)).setTo(0);
    labels.setTo(cv::GC_BGD, definite);
    // GrabCut needs both foreground and background samples; without either, no flips are returned.
    if (cv::countNonZero(labels == cv::GC_PR_FGD) == 0 ||
        cv::countNonZero((labels == cv::GC_BGD) | (labels == cv::GC_PR_BGD)) == 0) {
        return {};
    }
    cv::Mat background_model;
    cv::Mat subject_model;
    cv::grabCut(colour, labels, cv::Rect(), background_model, subject_model, rule.iterations,
                cv::GC_INIT_WITH_MASK);
    // Pixels GrabCut ended with as background are scaled back to the region's size by nearest
    // neighbour, so they stay binary.
    cv::Mat given_away = (labels == cv::GC_BGD) | (labels == cv::GC_PR_BGD);
    cv::resize(given_away, given_away, region.size(), 0, 0, cv::INTER_NEAREST);
    // Only former subject pixels below flip_below may flip; the default of 256 admits every byte.
    cv::Mat flips = given_away & (alpha(region) >= 128) & (alpha(region) < rule.flip_below);
    cv::morphologyEx(flips, flips, cv::MORPH_OPEN, disc(rule.opening));
    const cv::Mat ratios = colours.ratios(photo, region);
    if (rule.per_part) {
        keep_background_coloured_parts(flips, ratios > rule.background_colour_ratio,
                                       rule.least_background_colour);
    }
    const int flipped = cv::countNonZero(flips);
    // The share is measured against the subject's pixels in the whole image. For example, a
    // 100,000-pixel subject at 0.35 rejects more than 35,000 flips.
    if (flipped == 0 || flipped > rule.most_flipped * cv::countNonZero(alpha >= 128)) {
        return {};
    }
    // The colour guard on all flips together: of 1000 flips, at least 500 must have a ratio above
    // background_colour_ratio at the default share of 0.5.
    if (cv::countNonZero(flips & (ratios > rule.background_colour_ratio)) <
        rule.least_background_colour * flipped) {
        return {};
    }
    // Returned at full image size, zero outside the region.
    cv::Mat whole = cv::Mat::zeros(alpha.size(), CV_8U);
    flips.copyTo(whole(region));
    return whole;
}

// An empty `flips` marks a rejection and leaves the trimap as it is.
void apply_flips(cv::Mat& trimap, const cv::Mat& flips, double margin) {
    if (flips.empty()) {
        return;
    }
    cv::Mat near;
    // Subject seeds within the margin of a flip become unknown. The eroded core, which lies inside
    // the dilated band, then becomes background seeds, so the two steps never conflict.
    cv::dilate(flips, near, disc(margin));
    trimap.setTo(UNKNOWN, near & (trimap == 255));
    cv::Mat inside;
    cv::erode(flips, inside, disc(margin));
    trimap.setTo(0, inside);
}

void open_interior_holes(cv::Mat& trimap, const cv::Mat& photo, const cv::Mat& alpha,
                         const ColourLikelihood& colours, const HoleRule& rule) {
    cv::Mat far_from_background;
    // For each pixel that is not a background seed: its distance to the nearest background seed.
    cv::distanceTransform(trimap != 0, far_from_background, cv::DIST_L2, cv::DIST_MASK_5);
    cv::Mat candidates = (alpha >= 128) & (far_from_background >= rule.least_distance);
    cv::Mat points;
    cv::findNonZero(candidates, points);
    if (points.empty()) {
        return;
    }
    // Colour ratios are computed only over the candidates' bounding box.
    const cv::Rect box = cv::boundingRect(points);
    const cv::Mat ratios = colours.ratios(photo, box);
    cv::Mat unsure = candidates(box) & (ratios > 0);
    cv::morphologyEx(unsure, unsure, cv::MORPH_OPEN, disc(rule.opening));
    // Grown past the box by up to `growth`: pad first.
    const int pad = int(std::ceil(rule.growth));
    const cv::Rect frame(0, 0, trimap.cols, trimap.rows);
    const cv::Rect padded =
        cv::Rect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad) & frame;
    cv::Mat grown = cv::Mat::zeros(padded.size(), CV_8U);
    unsure.copyTo(grown(box - padded.tl()));
    cv::dilate(grown, grown, disc(rule.growth));
    cv::Mat target = trimap(padded);
    // Grown pixels that are not already background seeds become UNKNOWN.
    target.setTo(UNKNOWN, grown & (target != 0));
    // The clearly background-coloured candidates, eroded so they stay inside the unknown band,
    // become background seeds.
    cv::Mat sure = candidates(box) & (ratios > rule.sure_ratio);
    cv::erode(sure, sure, disc(rule.opening));
    trimap(box).setTo(0, sure);
}

}  // namespace vexlora
