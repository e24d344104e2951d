#pragma once
// Encoding working images, and writing files so that a failed write never leaves a damaged file.

#include <QByteArray>
#include <QFileDevice>
#include <QImage>
#include <QString>
#include <string>

namespace vexlora {

// PNG with all four channels, 8 bits each, for files the user keeps: every row with the "Sub"
// filter, deflated by ISA-L in stripes on every core into one zlib stream; smaller than Qt's
// default level on photos, in a fraction of the time. Throws std::runtime_error on failure.
QByteArray encode_png(const QImage& image);

// Writes beside the target, then renames over it: the old file survives any failure.
// Throws std::runtime_error naming the file and carrying the system's reason.
void write_file_atomically(const QString& path, const QByteArray& bytes);

// "{path}: {reason}", the path in native form. The reason is the file's own error text, or the
// system's description of `error_number` where Qt has none ("Unknown error").
std::string file_error_message(const QString& path, const QFileDevice& file, int error_number);

// Writes every byte to the open file and flushes it to the disk (not only to the system's
// cache). Throws std::runtime_error with file_error_message for `shown_path`.
void write_and_sync(QFileDevice& file, const QString& shown_path, const QByteArray& bytes);

}  // namespace vexlora
