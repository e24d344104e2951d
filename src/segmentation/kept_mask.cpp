#include "segmentation/kept_mask.h"

#include <QHashFunctions>
#include <stdexcept>

#include "imaging/working_image.h"

namespace vexlora {

bool PictureFingerprint::operator==(const PictureFingerprint& other) const {
    return width == other.width && height == other.height && hash == other.hash;
}

PictureFingerprint fingerprint_of(const QImage& working_image) {
    PictureFingerprint print;
    print.width = working_image.width();
    print.height = working_image.height();
    // Row by row, so padding bytes at the ends of rows never count. Where size_t holds 64 bits
    // one pass gives the whole hash; elsewhere a second seed makes up the high half.
    const auto row_bytes = static_cast<size_t>(working_image.width()) * 4;
    size_t low = 0x9e3779b9u;
    size_t high = 0x7f4a7c15u;
    for (int y = 0; y < working_image.height(); ++y) {
        const uchar* row = working_image.constScanLine(y);
        low = qHashBits(row, row_bytes, low);
        if constexpr (sizeof(size_t) < sizeof(quint64)) {
            high = qHashBits(row, row_bytes, high ^ static_cast<size_t>(y));
        }
    }
    if constexpr (sizeof(size_t) < sizeof(quint64)) {
        print.hash = (static_cast<quint64>(high) << 32) ^ static_cast<quint64>(low);
    } else {
        print.hash = static_cast<quint64>(low);
    }
    return print;
}

KeptMaskSegmenter::KeptMaskSegmenter(std::shared_ptr<ForegroundSegmenter> inner)
    : inner_(std::move(inner)) {
    if (!inner_) {
        throw std::invalid_argument("KeptMaskSegmenter needs a segmenter to wrap");
    }
}

QImage KeptMaskSegmenter::cut_out_foreground(const QImage& picture, Cancellation* cancel) {
    const QImage working = to_working_image(picture);
    const PictureFingerprint print = fingerprint_of(working);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!kept_result_.isNull() && kept_fingerprint_ == print) {
            return kept_result_;  // shared, copy-on-write: callers cannot change the kept one
        }
    }
    QImage result = inner_->cut_out_foreground(working, cancel);
    keep(print, result, result);
    return result;
}

QImage KeptMaskSegmenter::cut_out_in_box(const QImage& picture, const QRect& box,
                                         Cancellation* cancel, const QImage& automatic) {
    const QImage working = to_working_image(picture);
    const PictureFingerprint print = fingerprint_of(working);
    QImage known = automatic;
    QImage drawn_on;  // the kept automatic cut-out, when the box may be drawn on it
    if (known.isNull()) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!kept_automatic_.isNull()) {
            (kept_fingerprint_ == print ? known : drawn_on) = kept_automatic_;
        }
    }
    // A box drawn on the automatic cut-out itself (the edited picture right after it): its
    // colours are the photo's but where it is partial, and its alpha is that cut-out's.
    if (!drawn_on.isNull() && drawn_on.size() == working.size() &&
        fingerprint_of(to_working_image(drawn_on)) == print) {
        known = drawn_on;
    }
    QImage result = inner_->cut_out_in_box(working, box, cancel, known);
    keep(print, result, known);
    return result;
}

void KeptMaskSegmenter::keep(const PictureFingerprint& print, const QImage& result,
                             const QImage& automatic) {
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_fingerprint_ = print;
    kept_result_ = result;
    kept_automatic_ = automatic;
}

void KeptMaskSegmenter::carry_over(const QImage& before, const QImage& after,
                                   const std::function<QImage(const QImage&)>& same_change) {
    QImage kept;
    PictureFingerprint kept_print;
    bool kept_is_automatic = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        kept = kept_result_;
        kept_print = kept_fingerprint_;
        kept_is_automatic = !kept.isNull() && kept_automatic_.cacheKey() == kept.cacheKey();
    }
    // The size first: hashing every pixel is only worth it when the pictures can match.
    if (kept.isNull() || kept_print.width != before.width() ||
        kept_print.height != before.height() ||
        !(fingerprint_of(to_working_image(before)) == kept_print)) {
        return;
    }
    QImage moved = same_change(kept);
    const PictureFingerprint after_print = fingerprint_of(to_working_image(after));
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_fingerprint_ = after_print;
    kept_result_ = std::move(moved);
    // A separate automatic cut-out is not moved as well: the next box pass makes it again.
    kept_automatic_ = kept_is_automatic ? kept_result_ : QImage();
}

}  // namespace vexlora
