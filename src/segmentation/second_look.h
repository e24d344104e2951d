#pragma once
// The second look at the subject: where the first mask's subject, with a margin, fills a small
// enough part of the frame, the network sees that box again at its full input size, and the two
// masks are fused where the first one is unsure. Faint alpha far from the subject is cleared.

#include <opencv2/core/mat.hpp>
#include <optional>

namespace vexlora {

struct SecondLookRule {
    // The subject's box: the first mask's pixels of at least this alpha, widened on each side by
    // this share of the box's size.
    int subject_alpha = 64;
    double margin = 0.10;
    // The second pass runs when it sees the box with at least this gain in resolution over the
    // first pass: the geometric mean of the two axes' gains, so that a wide, low subject whose
    // long side fills the frame still counts (a network input pixel never counts for more than
    // a photo pixel).
    double least_gain = 1.25;
    // The box is grown along its short side until its long side is at most this many times it
    // (the network sees every input square); 0 leaves it as it is.
    double widest_aspect = 2.0;
    // The second pass is trusted only when it keeps the first pass's subject: the pixels of the
    // box whose side of 127 it changes, as a share of the first pass's subject, stay below this.
    double most_disagreement = 0.10;
    // Faint alpha (below subject_alpha) away from the subject is cleared: outside the box, with
    // the margin, around the subject's parts (connected regions of at least subject_alpha) of
    // at least this share of the largest part. Grass or twigs the network half takes for the
    // subject would otherwise leave a ghost of the old background on the new one.
    double least_part = 0.10;
};

// The box to look at again (in the mask's pixels), or nothing when a second pass would not
// see the subject clearly better. `first` is CV_8U; `input_side` is the network's input side.
std::optional<cv::Rect> second_look_box(const cv::Mat& first, int input_side,
                                        const SecondLookRule& rule = {});

// `subject` widened on each side by `margin` of its size, then grown along its short side (about
// its centre) until its long side is at most `widest_aspect` times it (0: as it is), within the
// frame: the part of the picture a second pass of the network sees.
cv::Rect looked_region(const cv::Rect& subject, double margin, double widest_aspect,
                       const cv::Size& frame);

// Fuses the second pass's mask of `box` (CV_8U, the box's size) into the first mask, in place:
// in the first mask's unsure band (0 < alpha < 255) inside the box, the second pass's alpha; the
// first mask elsewhere, and everywhere when the second pass changes the first one's subject.
void fuse_second_look(cv::Mat& mask, const cv::Mat& second, const cv::Rect& box,
                      const SecondLookRule& rule = {});

// Clears the faint alpha that lies away from every main part of the subject (see least_part);
// `input_side` is the network's input side, the resolution at which the parts are told apart.
void clear_stray_alpha(cv::Mat& mask, int input_side, const SecondLookRule& rule = {});

}  // namespace vexlora
