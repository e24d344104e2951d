#pragma once
// The segmentation component's interface: the program hands it the working image and gets the
// same picture back with its background transparent. Tests substitute small fakes.

#include <QImage>

namespace vexlora {

class Cancellation;

class ForegroundSegmenter {
  public:
    virtual ~ForegroundSegmenter();

    // Input: a working image (RGBA8888). Output: the same width, height and colours, with alpha
    // replaced by the subject's mask (partial along the edges). Throws std::exception with a
    // readable description on failure, and Cancelled when `cancel` (may be null) is requested
    // meanwhile. Called off the GUI thread.
    virtual QImage cut_out_foreground(const QImage& picture, Cancellation* cancel) = 0;
};

}  // namespace vexlora
