#pragma once
// Decoding pictures into working images. Formats are detected by content, never by name; vector
// drawings (SVG, SVGZ) are refused before any reader sees them.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

#include "imaging/picture.h"

namespace vexlora {

// Decodes the first frame of a file or of encoded bytes (of an icon file, its largest picture)
// and converts it to the working form. Throws std::runtime_error with a readable description on
// any failure: too large (std::length_error, naming the size and the limit), truncated or
// damaged, not a supported format.
QImage decode_image_file(const QString& path);
QImage decode_image_bytes(const QByteArray& bytes);

// True when the content of `device` (open for reading, at its start) is a raster picture format
// decode_image_file reads; only its first bytes are looked at, not decoded.
bool is_picture_content(QIODevice& device);

// The same decoding with the facts the file records (imaging/picture.h): its orientation tag,
// reported, never applied (the pixels stay as stored; 1 where it records none, and in HEIF and
// JPEG XL, whose own orientation the decoder applies), and its EXIF, XMP and IPTC (empty where it
// has none or only damaged ones), kept to be written into the files made from it.
Picture decode_picture_file(const QString& path);
Picture decode_picture_bytes(const QByteArray& bytes);

// A picture handed over already decoded (the clipboard's image) in the working form: its colour
// space, if it declares one, converted to sRGB. Throws std::runtime_error when it is empty,
// std::length_error beyond the size limit.
QImage working_image_of_picture(QImage picture);

}  // namespace vexlora
