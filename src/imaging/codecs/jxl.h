#pragma once
// JPEG XL pictures through libjxl.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <optional>

#include "imaging/codecs/declared_size.h"

#include "imaging/codecs/photo_metadata.h"

namespace vexlora {

// True when the bytes start with a JPEG XL codestream or the JPEG XL container's signature.
bool is_jxl_content(const QByteArray& head);

// The first frame as a working image in sRGB: its alpha, its colour encoding applied, deeper
// samples reduced to 8 bits after the conversion, and the orientation of the codestream's own
// header applied, as libjxl does by default. Throws std::length_error beyond the size limit and
// std::runtime_error with a readable description for truncated or damaged files.
QImage decode_jxl(const QByteArray& bytes);

// The size the codestream's header declares, read through `device` (open, at its start) up to
// its basic information, never its pixels; nothing when libjxl cannot be loaded, the header is
// damaged or it does not come within the first megabytes.
std::optional<DeclaredSize> declared_jxl_size(QIODevice& device);
// The file's EXIF (its Exif box, after the box's offset to the TIFF header) and XMP (its "xml "
// box), Brotli-compressed ones ("brob") decompressed. Empty parts where it has none or they
// cannot be read; never throws.
PhotoMetadata read_jxl_metadata(const QByteArray& bytes);

}  // namespace vexlora
