/*
 * Tells the colour model a file stores, which can differ from what the decoder produced. PNG is
 * read from the header chunk's colour type, JPEG from the first frame header's component count,
 * and TIFF from the photometric tag. Any other format, or a header that cannot be read, falls back
 * to the decoded format: the grey formats give Grey, all others Rgb. icc_colour_model separately
 * reads the colour-space field of an ICC profile header.
 */
#include "imaging/codecs/colour_model.h"

#include <cstdint>
#include <optional>

#include "imaging/codecs/jpeg_markers.h"
#include "imaging/codecs/png_chunks.h"
#include "imaging/codecs/tiff_header.h"

namespace vexlora {
namespace {

uint8_t byte_at(const QByteArray& data, qint64 at) {
    // No bounds check here; each caller compares the offset with data.size() first.
    return static_cast<uint8_t>(data[qsizetype(at)]);
}

ColourModel of_decoded_format(QImage::Format decoded) {
    const bool grey = decoded == QImage::Format_Grayscale8 || decoded == QImage::Format_Grayscale16;
    return grey ? ColourModel::Grey : ColourModel::Rgb;
}

ColourModel of_component_count(int components) {
    switch (components) {
        case 1:
            return ColourModel::Grey;
        case 3:
            return ColourModel::Rgb;  // YCbCr or RGB
        case 4:
            return ColourModel::Cmyk;  // CMYK or YCCK
        default:
            return ColourModel::Other;
    }
}

// The colour type in the header chunk, which PNG places first.
std::optional<ColourModel> png_model(const QByteArray& data) {
    const std::optional<PngChunk> header = PngChunkWalk(data).next();
    constexpr qint64 COLOUR_TYPE_AT = 9;  // width, height, bit depth
    // The colour type is the tenth byte of the IHDR data, after a 4-byte width, a 4-byte height
    // and a 1-byte depth; a chunk too short for it falls back to the decoded format.
    if (!header || !header->is("IHDR") || data.size() <= header->data() + COLOUR_TYPE_AT) {
        return std::nullopt;
    }
    const uint8_t colour_type = byte_at(data, header->data() + COLOUR_TYPE_AT);
    // Bit 1 is set for types 2 (RGB), 3 (palette) and 6 (RGB with alpha); types 0 and 4 are grey.
    return (colour_type & 2) ? ColourModel::Rgb : ColourModel::Grey;  // bit 1: colour used
}

bool is_frame_header(uint8_t marker) {
    // C0 to CF are the start-of-frame markers, except C4 (Huffman tables), C8 (reserved) and CC
    // (arithmetic conditioning).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The component count of the first frame header; the segments before it all carry a length.
std::optional<ColourModel> jpeg_model(const QByteArray& data) {
    JpegMarkerWalk walk(data, StrayBytes::End);
    while (const std::optional<JpegMarker> marker = walk.next()) {
        // A frame header has to come before scan data, so start of scan, end of image, or a marker
        // the walk could not give a length ends the search with no answer.
        if (marker->length < 0 || marker->code == JPEG_SOS || marker->code == JPEG_EOI) {
            return std::nullopt;
        }
        if (is_frame_header(marker->code)) {
            // For example, a frame header whose marker sits at offset 2 puts the component count
            // at byte 11.
            constexpr qint64 COMPONENTS_AT = 2 + 2 + 1 + 2 + 2;  // marker, length, precision, size
            const qint64 components = marker->at + COMPONENTS_AT;
            return components < data.size()
                       ? std::optional(of_component_count(byte_at(data, components)))
                       : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<ColourModel> tiff_model(const QByteArray& data) {
    const std::optional<TiffPixelLayout> layout = tiff_pixel_layout(data);
    // A negative photometric value is handled as if no layout were found, and the decoded format
    // decides.
    if (!layout || layout->photometric < 0) {
        return std::nullopt;
    }
    switch (layout->photometric) {
        case 0:  // white is zero
        case 1:  // black is zero
            return ColourModel::Grey;
        case 2:  // RGB
        case 3:  // palette
        case 6:  // YCbCr
            return ColourModel::Rgb;
        case 5:  // separated inks
            return ColourModel::Cmyk;
        default:  // CIE L*a*b*, LogLuv, masks
            return ColourModel::Other;
    }
}

}  // namespace

ColourModel stored_colour_model(const QByteArray& encoded, const QByteArray& format,
                                QImage::Format decoded) {
    std::optional<ColourModel> stored;
    if (format == "png") {
        stored = png_model(encoded);
    } else if (format == "jpeg") {
        stored = jpeg_model(encoded);
    } else if (format == "tiff") {
        stored = tiff_model(encoded);
    }
    // No answer from the file's own header, including any format other than these three, leaves
    // the decoded format to decide.
    return stored.value_or(of_decoded_format(decoded));
}

ColourModel icc_colour_model(const QByteArray& profile) {
    constexpr qsizetype HEADER_BYTES = 128;
    // A profile shorter than its 128-byte header has no readable colour-space field.
    if (profile.size() < HEADER_BYTES) {
        return ColourModel::Other;
    }
    // Bytes 16 to 19 of an ICC header hold the data colour-space signature, padded with spaces to
    // four characters, hence "RGB ".
    const QByteArray space = profile.mid(16, 4);
    if (space == "GRAY") {
        return ColourModel::Grey;
    }
    if (space == "RGB ") {
        return ColourModel::Rgb;
    }
    return space == "CMYK" ? ColourModel::Cmyk : ColourModel::Other;
}

}  // namespace vexlora
