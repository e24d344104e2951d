#include "imaging/codecs/srgb_conversion.h"

#include <QColorSpace>
#include <utility>

#include "imaging/codecs/colour_model.h"
#include "imaging/codecs/png_chunks.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Walks the chunks before the image data, where PNG places iCCP.
bool png_has_iccp(const QByteArray& data) {
    PngChunkWalk walk(data);
    while (const std::optional<PngChunk> chunk = walk.next()) {
        if (chunk->is("iCCP")) {
            return true;
        }
        if (chunk->is("IDAT") || chunk->end() > data.size()) {
            return false;
        }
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
