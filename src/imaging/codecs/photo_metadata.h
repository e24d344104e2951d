#pragma once
// A photo's own information (EXIF, XMP, IPTC): read from the file it was opened from, kept beside
// the picture, and written into the files made from it, with what the edit made false
// corrected. Neither direction ever fails: metadata that cannot be read or written is dropped.

#include <QByteArray>
#include <QSize>

#include "imaging/codecs/xmp_packets.h"

namespace vexlora {

struct PhotoMetadata {
    QByteArray exif;  // a TIFF-structured block (byte-order mark first), as a PNG eXIf holds it
    QByteArray xmp;   // the XMP packet's text
    QByteArray iptc;  // IPTC-IIM datasets

    bool is_empty() const { return exif.isEmpty() && xmp.isEmpty() && iptc.isEmpty(); }
};

// The metadata of an encoded picture (JPEG, PNG, TIFF, WebP, …); empty for none, for a format
// without any and for damaged metadata. Says nothing on standard error. The XMP packet is kept
// as the file holds it, not parsed, and left out beyond XMP_PACKET_LIMIT_BYTES or
// XMP_PROPERTY_LIMIT. A PNG's text entries that name a field (Title, Author, Description,
// Copyright, Software, Comment) become that field's XMP where the PNG has no XMP packet; its
// other text entries, and every file's comments, are not kept. Not for HEIF or JPEG XL, whose
// libraries hand over the blocks (imaging/codecs/heif.h, jxl.h).
PhotoMetadata read_photo_metadata(const QByteArray& file_bytes);

// The orientation tag the metadata records (1..8): EXIF's, else XMP's tiff:Orientation; 1 for
// none, for a value no camera writes and for damaged metadata.
int orientation_tag_in(const PhotoMetadata& metadata);

// The TIFF-structured block of a HEIF Exif item or a JPEG XL Exif box: after a big-endian
// 4-byte offset to the TIFF header. Empty when it holds none.
QByteArray exif_block_after_offset(const QByteArray& item);

// What the written file's metadata says about its pixels.
struct MetadataCorrections {
    QSize size;           // the written picture's pixel dimensions
    int orientation = 1;  // the orientation tag to write (1..8)
    // Leave out where the picture was taken: the GPS fields (EXIF's, XMP's wherever nested, and
    // known vendors' coordinates) and the place names of IPTC and XMP.
    bool drop_location = false;
};

// `encoded` (a JPEG, PNG or WebP file as an encoder made it) carrying `metadata` in that format's
// own form (JPEG APP1/APP13, PNG eXIf and iTXt, WebP EXIF and XMP chunks), corrected: the pixel
// dimensions, no embedded thumbnail, the colour space sRGB, the orientation tag. The pixel data
// is copied, never encoded again. What cannot be written is left out; with nothing to write, or
// for another format, the bytes come back unchanged.
QByteArray with_photo_metadata(const QByteArray& encoded, const PhotoMetadata& metadata,
                               const MetadataCorrections& corrections);

}  // namespace vexlora
