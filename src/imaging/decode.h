#pragma once
// Decoding pictures into working images. Formats are detected by content, never by name.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vexlora {

// The largest picture we decode or create, in megabytes of RGBA pixels. Qt's default refuses
// photos above about 32 megapixels; this admits about 268 megapixels.
constexpr int ALLOCATION_LIMIT_MB = 1024;

// True when a width × height RGBA picture stays within the allocation limit.
bool fits_allocation_limit(qint64 width, qint64 height);

// Throws std::length_error naming the size and the limit when the picture would not fit.
void check_allocation_limit(qint64 width, qint64 height);

// Decodes the first frame of a file or of encoded bytes and converts it to the working form.
// Throws std::runtime_error with a readable description on any failure.
QImage decode_image_file(const QString& path);
QImage decode_image_bytes(const QByteArray& bytes);

}  // namespace vexlora
