#pragma once
// The JPEG encoder: takes a working image and returns the bytes of the whole file; throws
// std::runtime_error on failure.

#include <QByteArray>
#include <QImage>

namespace vexlora {

constexpr int JPEG_QUALITY = 75;

// The RGB channels (alpha dropped without compositing), baseline JPEG at JPEG_QUALITY.
QByteArray encode_jpeg(const QImage& image);
// The same at `quality`, 1..100.
QByteArray encode_jpeg_at_quality(const QImage& image, int quality);

}  // namespace vexlora
