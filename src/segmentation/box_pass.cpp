/*
 * Builds the frame-sized mask for a cut-out made inside a user's box. Alpha comes from the box
 * pass, or from the whole-picture automatic cut-out where that is surer by the rule's margin.
 * Everything outside the box is zero.
 */
#include "segmentation/box_pass.h"

#include <cstdlib>

#include "imaging/parallel_rows.h"
#include "segmentation/second_look.h"

namespace vexlora {
namespace {

// Distance of alpha from one half, scaled to 1..255. For example, 0 and 255 give 255, while 127
// and 128 both give 1.
int certainty(uchar alpha) {
    return std::abs(2 * int(alpha) - 255);
}

}  // namespace

cv::Rect box_pass_region(const cv::Rect& box, const cv::Size& frame, const BoxPassRule& rule) {
    return looked_region(box, rule.margin, rule.widest_aspect, frame);
}

cv::Mat fused_box_pass(const cv::Size& frame, const cv::Rect& box, const cv::Mat& box_alpha,
                       const cv::Rect& region, const cv::Mat& automatic, const BoxPassRule& rule) {
    cv::Mat mask = cv::Mat::zeros(frame, CV_8U);
    // Only pixels in the box, the looked-at region and the frame are written; the rest stay zero
    // from cv::Mat::zeros.
    const cv::Rect inside = box & region & cv::Rect(cv::Point(0, 0), frame);
    const bool fuse = rule.uses_automatic() && !automatic.empty();
    parallel_rows(inside.height, [&](int first, int end) {
        for (int y = inside.y + first; y < inside.y + end; ++y) {
            uchar* to = mask.ptr<uchar>(y);
            // Offsets the row pointer so seen[x] can be indexed by frame x, although box_alpha
            // covers only region.
            const uchar* seen = box_alpha.ptr<uchar>(y - region.y) - region.x;
            const uchar* whole = fuse ? automatic.ptr<uchar>(y) : nullptr;
            for (int x = inside.x; x < inside.br().x; ++x) {
                // Worked case with automatic_surer_by 0: an automatic alpha of 250 has certainty
                // 245, and a box alpha of 200 has certainty 145. Because 245 > 145, 250 is kept.
                // When whole is null, seen[x] is always kept.
                to[x] = whole && certainty(whole[x]) > certainty(seen[x]) + rule.automatic_surer_by
                            ? whole[x]
                            : seen[x];
            }
        }
    });
    return mask;
}

}  // namespace vexlora
