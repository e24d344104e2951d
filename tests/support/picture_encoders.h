#pragma once
// HEIC, AVIF and JPEG XL files made with the libraries' own encoders, for tests and seeds.

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

namespace vexlora::test {

enum class HeifCodec { Hevc, Av1 };

struct HeifOptions {
    HeifCodec codec = HeifCodec::Av1;
    bool lossless = true;
    int bits = 8;                 // 8, or 10 / 12 from a 16-bit picture
    QByteArray icc_profile = {};  // embedded as the file's profile when not empty
    int orientation = 1;          // written as irot / imir, numbered as EXIF's tag
    int nclx_primaries = 0;       // an nclx box with these primaries and sRGB's transfer; 0: none
    QByteArray exif = {};         // an Exif item: the TIFF header, optionally after "Exif\0\0"
    QByteArray xmp = {};          // an XMP packet, as a "mime" item
};

// `picture` in any format; its alpha is kept when it has one. Empty bytes when the codec has no
// encoder in this build of libheif.
QByteArray encode_heif(const QImage& picture, const HeifOptions& options = {});

struct JxlOptions {
    bool lossless = true;
    int bits = 8;                   // 8 or 16
    QByteArray icc_profile = {};    // else sRGB
    int orientation = 1;            // the codestream header's, numbered as EXIF's tag
    QByteArray exif = {};           // an Exif box: the TIFF-structured block
    QByteArray xmp = {};            // an "xml " box: the XMP packet
    bool compressed_boxes = false;  // both as Brotli-compressed "brob" boxes
    bool boxes_last = false;        // after the codestream rather than before it
};
QByteArray encode_jxl(const QImage& picture, const JxlOptions& options = {});

// A HEIF file whose primary image is `colour` (opaque) and whose alpha auxiliary image holds
// `alpha`'s alpha at `alpha`'s own size: libheif's encoder makes both pictures, each with its
// alpha, and the reference of the second's alpha is pointed at the first, which had none. Empty
// bytes without an AV1 encoder.
QByteArray encode_heif_with_separate_alpha(const QImage& colour, const QImage& alpha);

// The bytes with every ispe box's sides overwritten: a HEIF file declaring another size.
QByteArray with_heif_claim(QByteArray bytes, quint32 width, quint32 height);
// A bare JPEG XL codestream header declaring that size, every other field at its default, and
// no pixels.
QByteArray jxl_header_claiming(quint32 width, quint32 height);

// True when libheif in this build can encode that codec.
bool has_heif_encoder(HeifCodec codec);

}  // namespace vexlora::test
