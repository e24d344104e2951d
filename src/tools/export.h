#pragma once
// "Image Format Change" and "Iconify": the output names and the bytes each writes. Neither
// changes the document.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

#include "imaging/codecs/file_formats.h"
#include "imaging/picture.h"
#include "tools/tool_declaration.h"

namespace vexlora {

// Neither is a batch step: the batch writes their files as output formats.
extern const ToolDeclaration EXPORT_IMAGE;
extern const ToolDeclaration ICONIFY;  // its parameter: the icon size, one of icon_sizes()

// The icon sizes the list offers, smallest first.
inline constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};
// The same as texts: "16", …, "512".
QStringList icon_sizes();

// The format combo box's items, the export list's formats in order: "PNG", "JPEG", "BMP".
QStringList export_format_items();
// The export list's format an item names, in any case; nothing for any other text.
std::optional<ExportFormat> export_format_named(const QString& name);

// <folder>/<stem>_exported.<name in lower case>, beside the source.
QString export_path(const QString& source_path, ExportFormat format);
// The file's bytes, by the format's encoder (imaging/codecs/file_formats.h), carrying the
// photo's metadata, corrected for the picture, where the format has a place for it
// (imaging/picture.h).
QByteArray export_bytes(const Picture& picture, ExportFormat format);

extern const char* const SELECT_ICON_SIZE_ITEM;
// The icon combo box's items, the prompt item first.
QStringList icon_size_items();
// The size an item names ("16x16" -> 16): lower-cased, split at "x", width first; nothing for
// the prompt item or a text that is not a square size.
std::optional<int> icon_size_of_item(const QString& item_text);
// True for the sizes the list offers.
bool is_listed_icon_size(int size);

// <folder>/<stem>_icon.ico, beside the source.
QString icon_path(const QString& source_path);
// The picture stretched to size × size with Lanczos, as a one-image ICO file.
QByteArray icon_bytes(const QImage& image, int size);

}  // namespace vexlora
