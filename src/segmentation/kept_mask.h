#pragma once
// Same picture, same mask: wraps a segmenter and keeps its last result together with a
// fingerprint of the picture it came from, so trying another background, colour or blur radius
// on the same picture (after an undo, say) costs no second forward pass. The picture's
// automatic cut-out, when known, is kept beside a box cut-out for the next box pass to fuse.

#include <QImage>
#include <functional>
#include <memory>
#include <mutex>

#include "segmentation/segmenter.h"

namespace vexlora {

// Size and a 64-bit hash of every pixel byte (of the working image); equal pictures have equal
// fingerprints.
struct PictureFingerprint {
    int width = 0;
    int height = 0;
    quint64 hash = 0;
    bool operator==(const PictureFingerprint& other) const;
};
PictureFingerprint fingerprint_of(const QImage& working_image);

class KeptMaskSegmenter final : public ForegroundSegmenter {
  public:
    explicit KeptMaskSegmenter(std::shared_ptr<ForegroundSegmenter> inner);

    QImage cut_out_foreground(const QImage& picture, Cancellation* cancel) override;
    // Always the wrapped segmenter's box pass, given the picture's kept automatic cut-out when
    // there is one (or `automatic`); its result is kept as the picture's cut-out.
    QImage cut_out_in_box(const QImage& picture, const QRect& box, Cancellation* cancel,
                          const QImage& automatic = QImage()) override;

    // After `before` became `after` by a change that only moves pixels (a turn, a mirror, a
    // crop): when the kept cut-out is of `before`, it is moved by the same change and kept as
    // the cut-out of `after`. Otherwise nothing changes.
    void carry_over(const QImage& before, const QImage& after,
                    const std::function<QImage(const QImage&)>& same_change);

  private:
    void keep(const PictureFingerprint& print, const QImage& result, const QImage& automatic);

    std::shared_ptr<ForegroundSegmenter> inner_;
    std::mutex mutex_;
    PictureFingerprint kept_fingerprint_;
    QImage kept_result_;  // null until a cut-out has been kept
    // The same picture's automatic cut-out: often kept_result_ itself, null when not known.
    QImage kept_automatic_;
};

}  // namespace vexlora
