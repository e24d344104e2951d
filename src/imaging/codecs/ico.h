#pragma once
// The ICO encoder: takes a working image and returns the bytes of the whole file; throws
// std::runtime_error on failure.

#include <QByteArray>
#include <QImage>

namespace vexlora {

// A Windows icon with one image, stored as PNG. The directory's width and height bytes are 0
// for 256 and above (the format cannot say more); the PNG data keeps the full size.
QByteArray encode_ico(const QImage& image);

}  // namespace vexlora
