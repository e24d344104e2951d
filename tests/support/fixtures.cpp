/*
 * Builds test inputs: images in the working format, files in a temporary folder, a JPEG with an
 * EXIF orientation, and a half copy of the runtime library. The writers return the path they used
 * and do not check whether the write succeeded.
 */
#include "support/fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>

#include "imaging/working_image.h"

namespace vexlora::test {

QImage solid(int width, int height, QColor color) {
    // The working format lets tests compare pixels in the format the imaging code produces.
    QImage image(width, height, WORKING_FORMAT);
    image.fill(color);
    return image;
}

QImage generated(int width, int height, const std::function<QColor(int, int)>& pixel) {
    QImage image(width, height, WORKING_FORMAT);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, pixel(x, y));
        }
    }
    return image;
}

QString write_image(const QTemporaryDir& dir, const QString& name, const QImage& image,
                    const char* format) {
    const QString path = dir.filePath(name);
    // The save result is ignored, so callers get the path even if no file was written.
    image.save(path, format);
    return path;
}

QString write_bytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

QByteArray jpeg_with_orientation(const QImage& image, int tag, bool big_endian) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The picture is written as opaque RGB32.
    QImageWriter(&buffer, "jpeg").write(image.convertToFormat(QImage::Format_RGB32));
    // The TIFF header holds the byte-order mark, the number 42, and offset 8 to the first
    // directory, which follows straight after.
    QByteArray tiff =
        big_endian ? QByteArray("MM\0*\0\0\0\x08", 8) : QByteArray("II*\0\x08\0\0\0", 8);
    const auto u16 = [big_endian](int v) {
        QByteArray bytes(2, '\0');
        // The byte order is chosen per value, so 0x0112 becomes 01 12 under "MM" and 12 01 under
        // "II".
        bytes[big_endian ? 0 : 1] = char(v >> 8);
        bytes[big_endian ? 1 : 0] = char(v & 0xff);
        return bytes;
    };
    const auto u32 = [&u16, big_endian](int v) {
        return big_endian ? u16(v >> 16) + u16(v & 0xffff) : u16(v & 0xffff) + u16(v >> 16);
    };
    tiff += u16(1);                                             // one entry
    // A SHORT value sits in the first two of its four value bytes, so the zero padding comes after
    // the tag in either byte order.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(tag) + u16(0);  // Orientation, SHORT, 1 value
    tiff += u32(0);                                             // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the FF E1 marker. Here that is 6 + 26 +
    // 2 = 34.
    const int length = int(payload.size()) + 2;
    const QByteArray app1 =
        QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xff) + payload;
    // The APP1 segment goes straight after the SOI marker, which is the JPEG's first two bytes.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QString data_path(const QString& name) {
    return QDir(QStringLiteral(VEXLORA_TEST_DATA_DIR)).filePath(name);
}

bool write_truncated_runtime_library(const QString& path) {
    QFile library(QStringLiteral(VEXLORA_BIN_DIR "/libonnxruntime.so.1"));
    QFile copy(path);
    if (!library.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        return false;
    }
    // An empty half, from a missing or empty library, is reported as failure.
    const QByteArray half = library.read(library.size() / 2);
    return !half.isEmpty() && copy.write(half) == half.size();
}

}  // namespace vexlora::test
