#pragma once

#include <QByteArray>

namespace vexlora {

// The orientation tag (1..8, imaging/orientation.h) recorded in the encoded picture: a JPEG's
// or TIFF's EXIF orientation, as Qt's readers report it without applying it. 1 where the file
// records none, or in a format whose reader reports none.
int read_orientation_tag(const QByteArray& bytes);

}  // namespace vexlora
