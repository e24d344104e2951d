#pragma once
// Small synthetic pictures and temporary folders for tests.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace vexlora::test {

// A working image filled with one colour.
QImage solid(int width, int height, QColor color);
// A working image whose pixel (x, y) is given by the function.
QImage generated(int width, int height, const std::function<QColor(int x, int y)>& pixel);
// Writes the image in the given format ("png", "jpeg", "bmp") and returns the path.
QString write_image(const QTemporaryDir& dir, const QString& name, const QImage& image,
                    const char* format = "png");
// Writes raw bytes and returns the path.
QString write_bytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
// The colour of one pixel, alpha included.
QColor pixel(const QImage& image, int x, int y);
// The image as a JPEG with an EXIF block holding only the orientation tag, big-endian ("MM") or
// little ("II"), placed right after the start-of-image marker as cameras write it.
QByteArray jpeg_with_orientation(const QImage& image, int tag, bool big_endian = true);
// A path inside tests/data.
QString data_path(const QString& name);
// Writes the first half of the ONNX Runtime library beside the test programs to `path`: its
// headers intact, its segments cut off (mapped, it would die with SIGBUS). False without one.
bool write_truncated_runtime_library(const QString& path);

}  // namespace vexlora::test
