#pragma once
// Our own PNG container over zlib, for the files the user keeps: Qt's writer lets us choose
// neither the row filter nor the zlib strategy, and at any level it takes more than twice as
// long on a 12-megapixel photo (it tries every filter on every row).

#include <QByteArray>
#include <QImage>

namespace vexlora {

// RGBA, 8 bits per channel, every row with the "Sub" filter, deflated with zlib's run-length
// strategy: about as small as Qt's default level on photos, in a fraction of the time.
// Throws std::runtime_error on failure.
QByteArray write_png_rgba(const QImage& image);

}  // namespace vexlora
