#pragma once

#include <QImage>

namespace vexlora {

// The RGB channels made opaque: alpha dropped without compositing, every alpha 255.
QImage rgb_only(const QImage& image);

// Sets every alpha of a working image to 255 in place.
void make_opaque(QImage& image);

}  // namespace vexlora
