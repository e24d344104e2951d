#pragma once
// The PNG encoder. The bytes reach a file through core/file_write.h.

#include <QByteArray>
#include <QImage>

namespace vexlora {

// PNG with all four channels, 8 bits each, for files the user keeps: every row with the "Sub"
// filter, deflated by ISA-L in stripes on every core into one zlib stream; smaller than Qt's
// default level on photos, in a fraction of the time. Throws std::runtime_error on failure.
QByteArray encode_png(const QImage& image);

}  // namespace vexlora
