#pragma once
// Which side a colour belongs to, by the photo's own colours: smoothed RGB histograms of the
// subject (the cut-out's sure pixels) and of the background around it, compared as a log
// likelihood ratio. Positive: the colour is more the background's.

#include <opencv2/core/mat.hpp>
#include <vector>

namespace vexlora {

// `rect` grown by `dx` and `dy` on each side, within `frame`.
cv::Rect grown_within(const cv::Rect& rect, int dx, int dy, const cv::Rect& frame);

struct ColourLikelihoodRule {
    int bins = 32;  // per channel
    // The background is learnt from the sure background within this share of the subject's
    // size around the subject's box.
    double background_reach = 0.15;
    // The subject's histogram is fitted again this many times, leaving out its pixels whose
    // ratio exceeds `outlier` (background showing through the subject's sure part).
    int refits = 2;
    double outlier = 3.0;
    int sure_subject = 243;    // alpha ≥ 0.95
    int sure_background = 13;  // alpha ≤ 0.05
};

class ColourLikelihood {
  public:
    // `photo`: CV_8UC4 RGBA; `alpha`: CV_8U, the cut-out's; `subject`: the box of its subject.
    ColourLikelihood(const cv::Mat& photo, const cv::Mat& alpha, const cv::Rect& subject,
                     const ColourLikelihoodRule& rule = {});

    // ln(p_background + 1e-7) − ln(p_subject + 1e-7) of an RGBA pixel's colour.
    float ratio(const uchar* rgba) const {
        return table_[size_t(((rgba[0] >> shift_) * bins_ + (rgba[1] >> shift_)) * bins_ +
                             (rgba[2] >> shift_))];
    }
    // The ratio of every pixel of `photo(region)`, CV_32F of the region's size.
    cv::Mat ratios(const cv::Mat& photo, const cv::Rect& region) const;

  private:
    int bins_;
    int shift_;
    std::vector<float> table_;
};

}  // namespace vexlora
