#pragma once
// Encoding working images, and writing files so that a failed write never leaves a damaged file.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vexlora {

// PNG with all four channels, 8 bits each, for files the user keeps. Throws std::runtime_error
// on failure.
QByteArray encode_png(const QImage& image);

// Writes beside the target, then renames over it: the old file survives any failure.
// Throws std::runtime_error carrying the system's reason.
void write_file_atomically(const QString& path, const QByteArray& bytes);

}  // namespace vexlora
