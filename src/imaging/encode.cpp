#include "imaging/encode.h"

#include <QSaveFile>
#include <stdexcept>

#include "imaging/png_writer.h"
#include "imaging/working_image.h"

namespace vexlora {

// Our own writer: a photo in about half a second, where Qt's writer, which tries every row
// filter on every row, takes over a second even at zlib level 1.
QByteArray encode_png(const QImage& image) {
    return write_png_rgba(image);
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
