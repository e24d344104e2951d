#pragma once
// The BMP encoder: takes a working image and returns the bytes of the whole file; throws
// std::runtime_error on failure.

#include <QByteArray>
#include <QImage>

namespace vexlora {

// Uncompressed 32 bits per pixel with alpha: BITMAPV4 header with BI_BITFIELDS masks, which
// common readers take with alpha (Qt's own BMP writer drops it).
QByteArray encode_bmp(const QImage& image);

}  // namespace vexlora
