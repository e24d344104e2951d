#include "imaging/encode.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>
#include <stdexcept>

#include "imaging/png_writer.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Qt maps PNG "quality" q to zlib level (100 - q) * 9 / 91.
int png_quality_for(PngCompression compression) {
    return compression == PngCompression::Fast ? 80 : -1;
}

}  // namespace

QByteArray encode_png(const QImage& image, PngCompression compression) {
    if (compression == PngCompression::Default) {
        return write_png_rgba(image);  // a photo in well under 1.5 s; Qt's default takes seconds
    }
    const QImage rgba = to_working_image(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(png_quality_for(compression));
    if (!writer.write(rgba)) {
        throw std::runtime_error(writer.errorString().toStdString());
    }
    return bytes;
}

void write_file_atomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(reason.toStdString());
    }
    if (!file.commit()) {
        throw std::runtime_error(file.errorString().toStdString());
    }
}

}  // namespace vexlora
