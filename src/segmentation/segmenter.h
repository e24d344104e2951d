#pragma once
// The segmentation component's interface: the program hands it the working image and gets the
// same picture back with its background transparent. Tests substitute small fakes.

#include <QImage>
#include <QRect>

namespace vexlora {

class Cancellation;

class ForegroundSegmenter {
  public:
    virtual ~ForegroundSegmenter();

    // Input: a working image (RGBA8888). Output: the same width and height, with alpha replaced
    // by the subject's mask (partial along the edges); colours stay the picture's where the mask
    // is 0 or 255, and may hold the subject's own estimated colour where it is partial. Throws
    // std::exception with a readable description on failure, and Cancelled when `cancel` (may be
    // null) is requested meanwhile. Called off the GUI thread.
    virtual QImage cut_out_foreground(const QImage& picture, Cancellation* cancel) = 0;

    // The same, told that the subject lies within `box` (the picture's pixels, within the
    // picture): everything outside it is background. `automatic`, when not null, is this
    // picture's automatic cut-out, already known (a kept one), so it need not be made again. By
    // default the automatic cut-out with the outside of the box made transparent; the network's
    // segmenter looks at the box itself and fuses the automatic cut-out in.
    virtual QImage cut_out_in_box(const QImage& picture, const QRect& box, Cancellation* cancel,
                                  const QImage& automatic = QImage());
};

}  // namespace vexlora
