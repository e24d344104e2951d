/*
 * Builds the extension list from a fixed set of separately read formats, Qt's reader formats minus
 * SVG, and the written formats' extensions, sorted and deduplicated; the filter functions turn it
 * into dialog text.
 */
#include "imaging/codecs/readable_formats.h"

#include <QImageReader>

#include "imaging/codecs/file_formats.h"

namespace vexlora {

QStringList readable_picture_extensions() {
    QStringList extensions = {QStringLiteral("heic"), QStringLiteral("heif"),
                              QStringLiteral("avif"), QStringLiteral("jxl")};
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString name = QString::fromLatin1(format).toLower();
        if (name != QLatin1String("svg") && name != QLatin1String("svgz")) {
            extensions << name;
        }
    }
    extensions << file_format_extensions();
    extensions.sort();
    // Duplicates come from formats known to more than one source; sorting first keeps the list
    // ordered.
    extensions.removeDuplicates();
    return extensions;
}

QString all_pictures_filter() {
    QStringList patterns;
    for (const QString& extension : readable_picture_extensions()) {
        patterns << QStringLiteral("*.") + extension;
    }
    // For {"jpg", "png"} this gives "All Pictures (*.jpg *.png)".
    return QStringLiteral("All Pictures (%1)").arg(patterns.join(u' '));
}

QString open_picture_filter() {
    // Qt's file dialogs separate filter entries with ";;".
    return image_file_filter() + QStringLiteral(";;") + all_pictures_filter();
}

}  // namespace vexlora
