#pragma once
// HEIF pictures (HEIC from phones, AVIF) through libheif.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <optional>

#include "imaging/codecs/declared_size.h"

#include "imaging/codecs/photo_metadata.h"

namespace vexlora {

// True when the bytes start with an ISO file-type box naming a HEIF or AVIF brand.
bool is_heif_content(const QByteArray& head);

// The primary image as a working image in sRGB: its alpha, its ICC profile or nclx colour
// description applied, deeper samples reduced to 8 bits after the conversion, and the file's
// own rotation, mirroring and crop (irot, imir, clap) applied, since they define the picture.
// An alpha auxiliary image of another size than the primary's is scaled to it. Throws
// std::length_error beyond the size limit and std::runtime_error with a readable description for
// truncated, damaged or unsupported files.
QImage decode_heif(const QByteArray& bytes);

// The primary image's size as its boxes declare it (a grid's whole size), read through `device`
// from every box but the coded pixels'; nothing when libheif cannot be loaded or the boxes cannot
// be read.
std::optional<DeclaredSize> declared_heif_size(QIODevice& device);
// The primary image's EXIF (its Exif item, after the item's offset to the TIFF header) and XMP
// (its "mime" item of type application/rdf+xml). Empty parts where it has none or they cannot
// be read; never throws.
PhotoMetadata read_heif_metadata(const QByteArray& bytes);

}  // namespace vexlora
