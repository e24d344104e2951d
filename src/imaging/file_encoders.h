#pragma once
// The export formats besides PNG (encode.h). Each takes a working image and returns the bytes
// of the whole file; each throws std::runtime_error on failure.

#include <QByteArray>
#include <QImage>

namespace vexlora {

constexpr int JPEG_QUALITY = 75;

// The RGB channels (alpha dropped without compositing), baseline JPEG at JPEG_QUALITY.
QByteArray encode_jpeg(const QImage& image);

// Uncompressed 32 bits per pixel with alpha: BITMAPV4 header with BI_BITFIELDS masks, which
// common readers take with alpha (Qt's own BMP writer drops it).
QByteArray encode_bmp(const QImage& image);

// A Windows icon with one image, stored as PNG. The directory's width and height bytes are 0
// for 256 and above (the format cannot say more); the PNG data keeps the full size.
QByteArray encode_ico(const QImage& image);

}  // namespace vexlora
