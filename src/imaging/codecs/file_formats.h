#pragma once
// The picture formats the editor writes, one row each: Export, Save As, the batch tool's
// --format and OUTPUT's extension, the file dialogs' filter and the batch documentation all read
// this table. A new format is one row here and its encoder.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace vexlora {

enum class ExportFormat { Png, Jpeg, Bmp, Webp };

// The range of the quality a format with one is written at.
inline constexpr int MIN_QUALITY = 1;
inline constexpr int MAX_QUALITY = 100;

// The format "Save Edited Image" writes, and the batch tool's when none is named.
inline constexpr ExportFormat DEFAULT_FORMAT = ExportFormat::Png;

struct FileFormat {
    ExportFormat format;
    const char* name;  // "JPEG": the export list's item; in lower case, the batch's --format name
                       // and the extension of the files named after the format
    QStringList extensions;  // in the filter's order, in lower case, the name's own included
    QByteArray (*encode)(const QImage& image);  // the whole file's bytes; throws on failure
    bool keeps_alpha;
    // One of the export tab's formats, and in the "Images (...)" filter of the open
    // dialogs; a format that is not is written by Save As and the batch tool only.
    bool in_export_list;
    // The encoder at a quality of 1..100 (the batch tool's --quality); nullptr for a format
    // that has none.
    QByteArray (*encode_at_quality)(const QImage& image, int quality) = nullptr;
    // What --help says the quality means for this format, from the encoder's own constants;
    // empty for none.
    QString quality_note = {};

    QString display_name() const { return QString::fromLatin1(name); }
    // "jpeg": the --format name and the extension export_path gives.
    QString lower_name() const { return display_name().toLower(); }
    // The extensions other than the lower-case name, which the batch tool also accepts: "jpg".
    QStringList other_names() const;
};

// Every row: the export list's formats first, in its order, then those only Save As and the
// batch tool write.
const std::vector<FileFormat>& file_formats();
const FileFormat& file_format(ExportFormat format);
// The row a file name's extension asks for, in any case; nullptr for any other name.
const FileFormat* file_format_of_file(const QString& path);
// The lower-case names of the rows with a quality: "jpeg", "webp".
QStringList quality_format_names();
// Every row's extensions, in order: "png", "jpg", "jpeg", "bmp", "webp".
QStringList file_format_extensions();
// The open dialogs' filter, the export list's extensions: "Images (*.png *.jpg *.jpeg *.bmp)".
QString image_file_filter();
// The Save As dialog's filter, every row's extensions: "Images (*.png ... *.webp)".
QString save_file_filter();

}  // namespace vexlora
