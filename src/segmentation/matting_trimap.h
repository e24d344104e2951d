#pragma once
// The matting stage's trimap: which pixels the cut-out is sure of (seeds of the subject and of
// the background) and which the photo's colours must decide. Values: 0 background seed, 255
// subject seed, UNKNOWN otherwise. Distances are in pixels of the picture at hand.

#include <opencv2/core/mat.hpp>
#include <optional>

namespace vexlora {

class ColourLikelihood;

inline constexpr uchar UNKNOWN = 128;

struct SeedRule {
    int sure = 253;   // alpha ≥ 0.99 ...
    int loose = 243;  // ... or ≥ 0.95 where the sure part covers under least_sure_share of it
    double least_sure_share = 0.20;
    // Seeds lie deeper than this inside the sure part; the thin parts of the loose one (what an
    // opening of this radius removes) count too, at least two pixels inside it, so a birch's
    // twigs are not all left to the solve.
    double radius = 3;
};

// The seeds of one side: `side` is CV_8U with 255 = that side sure (the alpha, or its inverse
// for the background).
cv::Mat side_seeds(const cv::Mat& side, const SeedRule& rule);

// The trimap of a cut-out's alpha (CV_8U): subject seeds from `subject`, background seeds by the
// same rule on 255 − alpha.
cv::Mat seed_trimap(const cv::Mat& alpha, const SeedRule& subject, const SeedRule& background);

struct GrabCutRule {
    double scale = 0.25;
    int iterations = 4;
    // Definite background beyond this share of the subject's size around its box.
    double reach = 0.10;
    // The subject's pixels GrabCut gives to the background, opened by a disc of this radius ...
    double opening = 4;
    // ... are taken only when they are at most this share of the subject and at least this
    // share of them has a clearly background colour, a colour ratio above
    // `background_colour_ratio` (without the guard it took whole subjects away). On the truth
    // set a ratio above 0 let GrabCut take the blue-grey mouth of a balloon against a stormy
    // sky (ratio above 0: 99 % of its flips, above 3: 7 %), while the meadow seen through a
    // tractor's wheels, the flips worth taking, had 96 % above 3.
    double most_flipped = 0.35;
    double least_background_colour = 0.5;
    double background_colour_ratio = 3.0;
    // The colour test asked of each connected part of the flips rather than of all of them.
    bool per_part = false;
    // Only the subject's pixels below this alpha may be flipped (256: any of them).
    int flip_below = 256;
    // Taken pixels become background seeds eroded by this radius, unknown within it.
    double margin = 6;
};

// The subject's pixels (alpha ≥ 128) GrabCut, started from the cut-out, gives to the background,
// when the guard accepts them; empty otherwise. `subject` is the subject's box; outside
// `user_box` (when given) is definite background.
cv::Mat grabcut_flips(const cv::Mat& photo, const cv::Mat& alpha, const cv::Rect& subject,
                      const std::optional<cv::Rect>& user_box, const ColourLikelihood& colours,
                      const GrabCutRule& rule);

// Marks accepted flips in the trimap: background seeds eroded by rule.margin, unknown within it.
void apply_flips(cv::Mat& trimap, const cv::Mat& flips, double margin);

struct HoleRule {
    // Subject pixels at least this far from the background seeds ...
    double least_distance = 10;
    // ... of a background colour (ratio > 0, opened by `opening`, grown by `growth`) become
    // unknown, and of a clearly background colour (ratio > `sure_ratio`, eroded by `opening`)
    // background seeds: the meadow seen between a wheel's spokes.
    double opening = 1;
    double growth = 3;
    double sure_ratio = 3;
};

// Opens the holes of the subject where the photo's colours say background (see HoleRule).
void open_interior_holes(cv::Mat& trimap, const cv::Mat& photo, const cv::Mat& alpha,
                         const ColourLikelihood& colours, const HoleRule& rule);

// A disc of radius `radius` pixels (at least one pixel across).
cv::Mat disc(double radius);

}  // namespace vexlora
