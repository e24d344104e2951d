#pragma once
// Decoding pictures into working images. Formats are detected by content, never by name.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vexlora {

// Decodes the first frame of a file or of encoded bytes and converts it to the working form.
// Throws std::runtime_error with a readable description on any failure.
QImage decode_image_file(const QString& path);
QImage decode_image_bytes(const QByteArray& bytes);

}  // namespace vexlora
