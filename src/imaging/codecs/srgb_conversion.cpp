#include "imaging/codecs/srgb_conversion.h"

#include <QColorSpace>
#include <cstring>
#include <utility>

#include "imaging/codecs/colour_model.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

quint32 u32be(const char* at) {
    const auto* bytes = reinterpret_cast<const uchar*>(at);
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) |
           quint32(bytes[3]);
}

// Walks the chunks before the image data, where PNG places iCCP.
bool png_has_iccp(const QByteArray& data) {
    constexpr qsizetype SIGNATURE = 8;
    constexpr qsizetype CHUNK_OVERHEAD = 12;  // length, type, CRC
    qsizetype at = SIGNATURE;
    while (at + CHUNK_OVERHEAD <= data.size()) {
        const quint32 length = u32be(data.constData() + at);
        const char* type = data.constData() + at + 4;
        if (std::memcmp(type, "iCCP", 4) == 0) {
            return true;
        }
        if (std::memcmp(type, "IDAT", 4) == 0 || length > quint32(data.size())) {
            return false;
        }
        at += CHUNK_OVERHEAD + qsizetype(length);
    }
    return false;
}

}  // namespace

bool has_fitting_profile(const QImage& decoded, const QByteArray& encoded,
                         const QByteArray& format) {
    // Every other reader Qt has (JPEG, TIFF, WebP) makes a colour space only from an ICC profile.
    if (!decoded.colorSpace().isValid() || (format == "png" && !png_has_iccp(encoded))) {
        return false;
    }
    const ColourModel profile = icc_colour_model(decoded.colorSpace().iccProfile());
    return profile != ColourModel::Other &&
           profile == stored_colour_model(encoded, format, decoded.format());
}

QImage converted_to_srgb(QImage decoded, bool fitting_profile) {
    const QColorSpace srgb(QColorSpace::SRgb);
    if (!decoded.colorSpace().isValid()) {
        return decoded;  // no colour information: sRGB by convention, nothing to tag
    }
    if (!fitting_profile || decoded.colorSpace() == srgb) {
        decoded.setColorSpace(srgb);
        return decoded;
    }
    // In place, in the decoded format: Qt works in floating point between its 8- or 16-bit
    // ends, so an 8-bit source lands within a level of the exact result and a 16-bit one is
    // rounded only once, when it becomes a working image.
    const QSize size = decoded.size();
    decoded.convertToColorSpace(srgb);
    if (decoded.isNull()) {
        throw PictureMemoryError(size.width(), size.height());
    }
    return decoded;
}

}  // namespace vexlora
