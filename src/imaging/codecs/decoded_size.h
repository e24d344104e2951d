#pragma once
// The memory a decoder's own pixel form takes, checked before it decodes: a 16-bit picture takes
// 8 bytes a pixel before it is brought down to the working image's 4.

#include <QImage>
#include <QSize>

namespace vexlora {

// Throws std::length_error naming the size, the depth and the limit when `size` at
// `bits_per_pixel` takes more than the editor holds; an invalid size passes.
void check_decoded_size(const QSize& size, int bits_per_pixel);
void check_decoded_size(const QSize& size, QImage::Format format);

// A picture decoded by one of the libraries' own readers, tagged with the colour space its file
// describes (invalid for none), as a working image in sRGB. Throws PictureMemoryError when
// memory runs out.
QImage profiled_to_working_image(QImage decoded, const QColorSpace& described);

}  // namespace vexlora
