#pragma once

#include <QImage>

namespace vexlora {

// The box windows of the two blur-fusion passes, in pixels. The published method uses 90 and 6;
// on the truth-set benchmark 45 and 6 leave a little less fringe (and cost less), 180 and 12 more.
struct BlurFusionWindows {
    int large = 45;
    int small = 6;
};

// The subject's own colour at its edge, where a cut-out's colours are partly the old
// background's: Forte and Pitié's blur-fusion foreground estimate (2021). With box means over the
// window, F̂ = mean(F·α) / (mean(α) + ε), B̂ = mean(B·(1−α)) / (1 − mean(α) + ε), and
// F = clamp(F̂ + α·(I − α·F̂ − (1−α)·B̂)); a first pass with F = B = I in the large window, a
// second from the first pass's F and B̂ in the small one.
// Input: a cut-out (the photo's colours, the mask as alpha). Output: the same picture with the
// estimate stored where 0 < α < 255; pixels with α = 0 or 255 keep their colours exactly. Only
// tiles that hold partial pixels are computed, so the cost follows the edge, not the picture;
// a picture nobody else holds is changed in place.
QImage with_subject_colours(QImage cut_out, const BlurFusionWindows& windows = {});

}  // namespace vexlora
