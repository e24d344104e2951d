#include "imaging/codecs/file_formats.h"

#include <QFileInfo>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"

namespace vexlora {

QStringList FileFormat::other_names() const {
    QStringList names = extensions;
    names.removeAll(lower_name());
    return names;
}

const std::vector<FileFormat>& file_formats() {
    static const std::vector<FileFormat> table = {
        {ExportFormat::Png, "PNG", {"png"}, encode_png, true},
        {ExportFormat::Jpeg, "JPEG", {"jpg", "jpeg"}, encode_jpeg, false},
        {ExportFormat::Bmp, "BMP", {"bmp"}, encode_bmp, true},
    };
    return table;
}

const FileFormat& file_format(ExportFormat format) {
    for (const FileFormat& row : file_formats()) {
        if (row.format == format) {
            return row;
        }
    }
    return file_formats().front();
}

const FileFormat* file_format_named(const QString& name) {
    const QString lower = name.toLower();
    for (const FileFormat& row : file_formats()) {
        if (row.lower_name() == lower || row.extensions.contains(lower)) {
            return &row;
        }
    }
    return nullptr;
}

const FileFormat* file_format_of_file(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FileFormat& row : file_formats()) {
        if (row.extensions.contains(suffix)) {
            return &row;
        }
    }
    return nullptr;
}

QStringList file_format_extensions() {
    QStringList extensions;
    for (const FileFormat& row : file_formats()) {
        extensions << row.extensions;
    }
    return extensions;
}

QString image_file_filter() {
    QStringList patterns;
    for (const QString& extension : file_format_extensions()) {
        patterns << QStringLiteral("*.") + extension;
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

}  // namespace vexlora
