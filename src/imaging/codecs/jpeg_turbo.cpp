#include "imaging/codecs/jpeg_turbo.h"

#include <QColorSpace>
#include <QtGlobal>
#include <cstring>
#include <memory>

#include <turbojpeg.h>

#include "imaging/codecs/colour_model.h"
#include "imaging/codecs/jpeg_markers.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

struct HandleDestroyer {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDestroyer>;

struct BufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

uint8_t byte_at(const QByteArray& data, qsizetype at) {
    return static_cast<uint8_t>(data[at]);
}

// The density a JFIF header records, as Qt's reader turns it into dots per metre.
struct Density {
    int x = 0;
    int y = 0;
};

// What Qt's reader takes from the segments before the first scan.
struct PlainHeader {
    std::optional<Density> density;  // none where the file records none
    QByteArray profile;              // the ICC segments' contents, joined in file order
};

constexpr uint8_t MARKER_APP0 = 0xE0;
constexpr uint8_t MARKER_APP2 = 0xE2;
constexpr uint8_t MARKER_COM = 0xFE;
// libjpeg reads a JFIF segment's density only from one of at least this many bytes.
constexpr qsizetype JFIF_DATA_BYTES = 14;
// The identifier and the numbering before each part of a profile, and the least a segment must
// hold beyond them for Qt's reader to take its part.
constexpr qsizetype ICC_PREFIX_BYTES = 14;
constexpr qsizetype ICC_SEGMENT_MIN_BYTES = 128 + 4 + ICC_PREFIX_BYTES + 1;

bool segment_starts_with(const QByteArray& data, qsizetype at, qsizetype length,
                         const char* identifier, qsizetype identifier_bytes) {
    return length >= identifier_bytes &&
           std::memcmp(data.constData() + at, identifier, size_t(identifier_bytes)) == 0;
}

// The segments before the first scan, where none of them is one only Qt's reader handles
// exactly (a comment, which it keeps as a text) and the layout is plain (every segment where
// libjpeg looks for it, nothing it would warn about).
std::optional<PlainHeader> read_plain_header(const QByteArray& data) {
    const qsizetype size = data.size();
    if (!starts_jpeg(data)) {
        return std::nullopt;
    }
    PlainHeader header;
    JpegMarkerWalk walk(data, StrayBytes::End);
    while (const std::optional<JpegMarker> segment = walk.next()) {
        const uint8_t marker = segment->code;
        if (segment->length < 0) {
            return std::nullopt;
        }
        if (marker == JPEG_SOS) {
            return header;
        }
        if (marker < 0xC0 || (marker >= 0xD0 && marker <= JPEG_EOI) || marker == MARKER_COM) {
            return std::nullopt;  // no segment of a plain header
        }
        const qsizetype length = segment->length;
        const qsizetype content = segment->content();
        const qsizetype content_bytes = length - 2;
        if (length < 2 || content + content_bytes > size) {
            return std::nullopt;
        }
        if (marker == MARKER_APP2 && content_bytes >= ICC_SEGMENT_MIN_BYTES &&
            segment_starts_with(data, content, content_bytes, "ICC_PROFILE\0", 12)) {
            header.profile.append(data.constData() + content + ICC_PREFIX_BYTES,
                                  content_bytes - ICC_PREFIX_BYTES);
        }
        if (marker == MARKER_APP0 && content_bytes >= JFIF_DATA_BYTES &&
            segment_starts_with(data, content, content_bytes, "JFIF\0", 5)) {
            const uint8_t unit = byte_at(data, content + 7);
            const int x = jpeg_u16(data, content + 8);
            const int y = jpeg_u16(data, content + 10);
            if (unit == 1) {  // dots per inch
                header.density = Density{int(100. * x / 2.54), int(100. * y / 2.54)};
            } else if (unit == 2) {  // dots per centimetre
                header.density = Density{int(100. * x), int(100. * y)};
            }
        }
    }
    return std::nullopt;
}

// True when decoding converts the pixels to sRGB: a profile made for the file's own colour
// model, other than sRGB. Qt's colour transform runs on its reader's own pixel format, so such
// a file goes that way; any other profile only tags the picture sRGB.
bool profile_converts_colours(const QColorSpace& described, const QByteArray& file, bool grey) {
    const ColourModel profile = icc_colour_model(described.iccProfile());
    const QImage::Format qt_format = grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    return profile != ColourModel::Other &&
           profile == stored_colour_model(file, "jpeg", qt_format) &&
           described != QColorSpace(QColorSpace::SRgb);
}

bool is_colour_model_qt_reads_alike(int colourspace) {
    // CMYK and YCCK go through Qt's own inversion of the inks.
    return colourspace == TJCS_YCbCr || colourspace == TJCS_RGB || colourspace == TJCS_GRAY;
}

// The density Qt's writer records for the 2835 dots per metre the encoder sets: 72 per inch.
constexpr uint8_t DENSITY_UNIT_INCH = 1;
constexpr uint8_t DENSITY_72 = 72;

// TurboJPEG writes a JFIF header without a density (an aspect ratio of 1:1); Qt's writer
// records 72 dots per inch. The header sits at a fixed place right after the start marker.
bool record_72_dots_per_inch(QByteArray& file) {
    constexpr qsizetype UNIT_AT = 2 + 4 + 5 + 2;  // marker, marker and length, "JFIF\0", version
    if (file.size() < UNIT_AT + 5 || byte_at(file, 2) != 0xFF || byte_at(file, 3) != MARKER_APP0 ||
        std::memcmp(file.constData() + 6, "JFIF\0", 5) != 0) {
        return false;
    }
    char* unit = file.data() + UNIT_AT;
    unit[0] = char(DENSITY_UNIT_INCH);
    unit[1] = 0;
    unit[2] = char(DENSITY_72);
    unit[3] = 0;
    unit[4] = char(DENSITY_72);
    return true;
}

// Qt's writer places a picture's colour profile right after the JFIF header, in one APP2
// segment where it fits in one.
constexpr qsizetype JFIF_HEADER_END = 2 + 2 + 16;  // start marker, JFIF marker, its 16 bytes
constexpr qsizetype ICC_SEGMENT_DATA_LIMIT = 65533 - 2 - ICC_PREFIX_BYTES;  // less the length

bool insert_profile(QByteArray& file, const QByteArray& profile) {
    if (profile.isEmpty() || profile.size() > ICC_SEGMENT_DATA_LIMIT ||
        file.size() < JFIF_HEADER_END) {
        return false;
    }
    const int length = int(2 + ICC_PREFIX_BYTES + profile.size());
    QByteArray segment;
    segment.reserve(length + 2);
    segment.append(char(0xFF)).append(char(MARKER_APP2));
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append("ICC_PROFILE\0", 12).append(char(1)).append(char(1)).append(profile);
    file.insert(JFIF_HEADER_END, segment);
    return true;
}

// Settings TurboJPEG reads from the environment for every compression; Qt's writer ignores
// them, so where any is set the file would differ.
bool environment_changes_encoding() {
    for (const char* name : {"TJ_OPTIMIZE", "TJ_ARITHMETIC", "TJ_RESTART", "TJ_PROGRESSIVE"}) {
        if (qEnvironmentVariableIsSet(name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<QImage> decode_jpeg_directly(const QByteArray& file) {
    const std::optional<PlainHeader> header = read_plain_header(file);
    if (!header) {
        return std::nullopt;
    }
    const Handle handle(tjInitDecompress());
    if (!handle) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
    const auto size = static_cast<unsigned long>(file.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, size, &width, &height, &subsampling,
                            &colourspace) != 0 ||
        !is_colour_model_qt_reads_alike(colourspace) || !fits_allocation_limit(width, height)) {
        return std::nullopt;
    }
    // As Qt's reader: the joined profile describes the pixels where it makes a colour space.
    QColorSpace described;
    if (!header->profile.isEmpty()) {
        described = QColorSpace::fromIccProfile(header->profile);
        if (described.isValid() &&
            profile_converts_colours(described, file, colourspace == TJCS_GRAY)) {
            return std::nullopt;
        }
    }
    QImage image = allocate_working_image(width, height);
    // Qt's reader asks for the accurate transform and smooth upsampling, TurboJPEG's defaults.
    // A warning (corrupt data the library steps over) fails the call too.
    if (tjDecompress2(handle.get(), bytes, size, image.bits(), width, int(image.bytesPerLine()),
                      height, TJPF_RGBA, 0) != 0) {
        return std::nullopt;
    }
    if (header->density) {
        image.setDotsPerMeterX(header->density->x);
        image.setDotsPerMeterY(header->density->y);
    }
    if (described.isValid()) {
        image.setColorSpace(described);
    }
    return image;
}

std::optional<QByteArray> encode_jpeg_directly(const QImage& image, int quality) {
    if (image.format() != WORKING_FORMAT || quality < 1 || quality > 100 ||
        environment_changes_encoding()) {
        return std::nullopt;
    }
    const Handle handle(tjInitCompress());
    if (!handle) {
        return std::nullopt;
    }
    unsigned char* output = nullptr;
    unsigned long size = 0;
    // Qt's writer: libjpeg's defaults (4:2:0, the accurate transform, standard Huffman tables,
    // baseline) at the quality, tables limited to baseline values as TurboJPEG always does.
    const int failed = tjCompress2(handle.get(), image.constBits(), image.width(),
                                   int(image.bytesPerLine()), image.height(), TJPF_RGBA, &output,
                                   &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
    const std::unique_ptr<unsigned char, BufferFreer> owned(output);
    if (failed != 0 || output == nullptr) {
        return std::nullopt;
    }
    QByteArray file(reinterpret_cast<const char*>(output), qsizetype(size));
    if (!record_72_dots_per_inch(file) ||
        (image.colorSpace().isValid() && !insert_profile(file, image.colorSpace().iccProfile()))) {
        return std::nullopt;
    }
    return file;
}

}  // namespace vexlora
