#pragma once
// The segmentation component's interface: the program hands it an encoded picture and gets the
// same picture back with its background transparent. Tests substitute small fakes.

#include <QByteArray>

namespace vexlora {

class ForegroundSegmenter {
  public:
    virtual ~ForegroundSegmenter();

    // Input: encoded image bytes (PNG, RGBA). Output: PNG bytes of the same width and height, the
    // subject's colours kept, the background transparent, partial alpha along the edges.
    // Throws std::exception with a readable description on failure. Called off the GUI thread.
    virtual QByteArray cut_out_foreground(const QByteArray& encoded) = 0;
};

}  // namespace vexlora
