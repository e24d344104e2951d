/*
 * Holds the single table of writable formats, built on the first call, and answers lookups over
 * it: by enum value, by file extension, by whether the format has a quality encoder, and as dialog
 * filter strings. Every function walks file_formats() in row order, so the order of the rows sets
 * the order of the listed extensions and filter patterns.
 */
#include "imaging/codecs/file_formats.h"

#include <QFileInfo>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/webp.h"

namespace vexlora {

QStringList FileFormat::other_names() const {
    // For JPEG, {"jpg", "jpeg"} without "jpeg" leaves {"jpg"}; for PNG the list becomes empty.
    QStringList names = extensions;
    names.removeAll(lower_name());
    return names;
}

const std::vector<FileFormat>& file_formats() {
    static const std::vector<FileFormat> table = {
        {ExportFormat::Png, "PNG", {"png"}, encode_png, true, true},
        {ExportFormat::Jpeg,
         "JPEG",
         {"jpg", "jpeg"},
         encode_jpeg,
         false,
         true,
         encode_jpeg_at_quality,
         QStringLiteral("JPEG: %1 unless given").arg(JPEG_QUALITY)},
        {ExportFormat::Bmp, "BMP", {"bmp"}, encode_bmp, true, true},
        {ExportFormat::Webp,
         "WebP",
         {"webp"},
         encode_webp,
         true,
         false,
         encode_webp_at_quality,
         QStringLiteral("WebP: lossy at %1 unless given, lossless at %2 and for a picture with "
                        "transparency")
             .arg(WEBP_QUALITY)
             .arg(WEBP_LOSSLESS_QUALITY)},
    };
    return table;
}

const FileFormat& file_format(ExportFormat format) {
    for (const FileFormat& row : file_formats()) {
        if (row.format == format) {
            return row;
        }
    }
    // A format with no row gets the first row.
    return file_formats().front();
}

const FileFormat* file_format_of_file(const QString& path) {
    // Only the text after the last dot counts, lower-cased. "scan.PNG" finds the PNG row,
    // "a.tar.gz" looks for "gz" and gets nullptr, and a name with no dot has an empty suffix,
    // which matches no row.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FileFormat& row : file_formats()) {
        if (row.extensions.contains(suffix)) {
            return &row;
        }
    }
    return nullptr;
}

QStringList quality_format_names() {
    QStringList names;
    for (const FileFormat& row : file_formats()) {
        if (row.encode_at_quality != nullptr) {
            names << row.lower_name();
        }
    }
    return names;
}

QStringList file_format_extensions() {
    QStringList extensions;
    for (const FileFormat& row : file_formats()) {
        extensions << row.extensions;
    }
    return extensions;
}

namespace {

QString filter_of(bool export_list_only) {
    QStringList patterns;
    for (const FileFormat& row : file_formats()) {
        // With export_list_only, WebP is left out because its in_export_list is false; otherwise
        // the extensions of every row go in.
        if (row.in_export_list || !export_list_only) {
            for (const QString& extension : row.extensions) {
                patterns << QStringLiteral("*.") + extension;
            }
        }
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

}  // namespace

QString image_file_filter() {
    return filter_of(true);
}

QString save_file_filter() {
    return filter_of(false);
}

}  // namespace vexlora
