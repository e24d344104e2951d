#include "support/fixtures.h"

#include <QDir>
#include <QFile>

#include "imaging/working_image.h"

namespace vexlora::test {

QImage solid(int width, int height, QColor color) {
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

QString data_path(const QString& name) {
    return QDir(QStringLiteral(VEXLORA_TEST_DATA_DIR)).filePath(name);
}

bool write_truncated_runtime_library(const QString& path) {
    QFile library(QStringLiteral(VEXLORA_BIN_DIR "/libonnxruntime.so.1"));
    QFile copy(path);
    if (!library.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray half = library.read(library.size() / 2);
    return !half.isEmpty() && copy.write(half) == half.size();
}

}  // namespace vexlora::test
