/*
 * Turns the export and iconify choices into combo-box texts, output paths and file bytes, without
 * touching the document. Format items come from file_formats() filtered by in_export_list, and
 * export_format_named maps an item back by comparing lower-case names, so the list and the lookup
 * agree. Icon sizes flow from ICON_SIZES to plain texts, then to "NxN" items, and back through
 * icon_size_of_item. icon_bytes still refuses any size ICON_SIZES lacks. Both output paths are
 * built in the source picture's own folder from source_stem.
 */
#include "tools/export.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "core/file_names.h"
#include "imaging/codecs/ico.h"
#include "imaging/resample.h"

namespace vexlora {
namespace {

// The name is joined to the source's absolute folder, e.g. "/a/b/photo.jpg" with "x.png" gives
// "/a/b/x.png".
QString beside_source(const QString& source_path, const QString& name) {
    return QDir(QFileInfo(source_path).absolutePath()).filePath(name);
}

// ICONIFY's single Choice parameter takes its choices from icon_sizes, so a typed value is a bare
// number such as "48", not "48x48".
constexpr ParameterDeclaration icon_size() {
    ParameterDeclaration size{"size", "N", ParameterKind::Choice};
    size.choices = icon_sizes;
    return size;
}
constexpr ParameterDeclaration ICON_SIZE[] = {icon_size()};

}  // namespace

constexpr ToolDeclaration EXPORT_IMAGE{
    "", "Export Image", "Exporting image", "Export failed", "icon_format.png", {},
};
constexpr ToolDeclaration ICONIFY{
    "", "Generate Icon (.ico)", "Creating icon", "Iconify failed", "iconify.png", ICON_SIZE,
};

const char* const SELECT_ICON_SIZE_ITEM = "Select Icon Size";

QStringList export_format_items() {
    QStringList items;
    for (const FileFormat& format : file_formats()) {
        if (format.in_export_list) {
            items << format.display_name();
        }
    }
    return items;
}

// Matching ignores case, so "png" and "Png" find the same format; a format left out of the export
// list is never returned, even by its exact name.
std::optional<ExportFormat> export_format_named(const QString& name) {
    for (const FileFormat& format : file_formats()) {
        if (format.in_export_list && format.lower_name() == name.toLower()) {
            return format.format;
        }
    }
    return std::nullopt;
}

QString export_path(const QString& source_path, ExportFormat format) {
    return beside_source(
        source_path, source_stem(source_path) + "_exported." + file_format(format).lower_name());
}

QByteArray export_bytes(const Picture& picture, ExportFormat format) {
    return with_picture_facts(file_format(format).encode(picture.pixels()), picture);
}

QStringList icon_sizes() {
    QStringList sizes;
    for (const int size : ICON_SIZES) {
        sizes << QString::number(size);
    }
    return sizes;
}

QStringList icon_size_items() {
    QStringList items{QString::fromLatin1(SELECT_ICON_SIZE_ITEM)};
    for (const QString& size : icon_sizes()) {
        // Each size is repeated on both sides, "16" becoming "16x16", the form icon_size_of_item
        // reads back.
        items << QStringLiteral("%1x%1").arg(size);
    }
    return items;
}

std::optional<int> icon_size_of_item(const QString& item_text) {
    // Lower-casing first lets "16X16" pass; the prompt item holds no 'x', so it splits into one
    // part and gives nothing.
    const QStringList parts = item_text.toLower().split(u'x');
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool width_ok = false;
    bool height_ok = false;
    const int width = parts[0].toInt(&width_ok);
    const int height = parts[1].toInt(&height_ok);
    // Non-square or non-positive texts such as "16x32" or "0x0" give nothing; "100x100" still
    // reads as 100 here, though it is no listed size.
    if (!width_ok || !height_ok || width != height || width <= 0) {
        return std::nullopt;
    }
    return width;
}

bool is_listed_icon_size(int size) {
    return std::find(std::begin(ICON_SIZES), std::end(ICON_SIZES), size) != std::end(ICON_SIZES);
}

QString icon_path(const QString& source_path) {
    return beside_source(source_path, source_stem(source_path) + "_icon.ico");
}

QByteArray icon_bytes(const QImage& image, int size) {
    // The size is checked before any resampling, so an unlisted size such as 100 costs no work
    // before the throw.
    if (!is_listed_icon_size(size)) {
        throw std::invalid_argument(
            QStringLiteral("%1 is not one of the icon sizes.").arg(size).toStdString());
    }
    return encode_ico(resize_lanczos(image, size, size));
}

}  // namespace vexlora
