#pragma once
// The WebP encoder, through libwebp itself so that lossless and the quality are exactly what is
// asked. Throws std::runtime_error on failure.

#include <QByteArray>
#include <QImage>

namespace vexlora {

constexpr int WEBP_QUALITY = 90;
// The quality that asks for a lossless file.
constexpr int WEBP_LOSSLESS_QUALITY = 100;

// Lossless (every pixel and alpha exact) when the picture has any transparency, else lossy at
// WEBP_QUALITY.
QByteArray encode_webp(const QImage& image);
// `quality` 1..100: lossy at that quality, lossless at WEBP_LOSSLESS_QUALITY; a picture with
// transparency is always lossless.
QByteArray encode_webp_at_quality(const QImage& image, int quality);

}  // namespace vexlora
