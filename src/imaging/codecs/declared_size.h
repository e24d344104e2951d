#pragma once
// The size a picture's file declares, read from its header without decoding the pixels: what the
// decoders check before they decode, and what the folder form counts before it lets a picture in.

#include <QIODevice>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace vexlora {

struct DeclaredSize {
    QSize size;
    int bits_per_pixel = 32;  // of the decoder's own pixel form (64 for deeper samples)

    // What the decoded picture takes: in the decoder's form, or in the working form (4 bytes a
    // pixel) where that is larger.
    qint64 decoded_bytes() const;
};

// From the header of any format the programs decode: HEIF and AVIF through libheif (the primary
// image's size, grids included), JPEG XL through libjxl's basic information, the others through
// Qt's readers. Nothing when the size cannot be known (not a picture we read, a damaged header,
// not a regular file). `device` is open for reading at its start; only its header is read.
std::optional<DeclaredSize> declared_picture_size(QIODevice& device);
std::optional<DeclaredSize> declared_picture_size(const QString& path);

}  // namespace vexlora
