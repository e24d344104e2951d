#pragma once

#include <QImage>
#include <cstdint>

namespace vexlora {

// The RGB channels made opaque: alpha dropped without compositing, every alpha 255.
QImage rgb_only(const QImage& image);

// Sets every alpha of a working image to 255 in place.
void make_opaque(QImage& image);
// The same for one row of `width` working-image pixels.
void make_opaque_row(uint8_t* row, int width);

}  // namespace vexlora
