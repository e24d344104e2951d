#pragma once
// PNG for in-memory hand-overs (the window to the segmentation component and back). Qt's codec
// takes over a second per direction on a 12-megapixel picture; these bytes never reach a disk,
// so the writer stores them without compression (deflate level 0) and without row filters, and
// the reader takes the plain 8-bit RGB and RGBA forms straight into the working image.

#include <QByteArray>
#include <QImage>

namespace vexlora {

// A valid PNG (RGBA, 8 bits per channel, stored deflate blocks). Throws on allocation failure.
QByteArray encode_png_handover(const QImage& image);

// Decodes any picture: plain 8-bit RGB/RGBA PNGs on the fast path, everything else through
// decode_image_bytes. Throws std::runtime_error with a readable description on damaged data.
QImage decode_png_handover(const QByteArray& bytes);

}  // namespace vexlora
