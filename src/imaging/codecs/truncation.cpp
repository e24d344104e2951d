#include "imaging/codecs/truncation.h"

#include <zlib.h>
#include <cstdint>

#include "imaging/codecs/jpeg_markers.h"
#include "imaging/codecs/png_chunks.h"

namespace vexlora {
namespace {

uint8_t byte_at(const QByteArray& data, qint64 at) {
    return static_cast<uint8_t>(data[qsizetype(at)]);
}

qint64 u16le(const QByteArray& data, qint64 at) {
    return qint64(byte_at(data, at)) | (qint64(byte_at(data, at + 1)) << 8);
}

qint64 u32le(const QByteArray& data, qint64 at) {
    return u16le(data, at) | (u16le(data, at + 2) << 16);
}

bool is_restart_or_stuffing(uint8_t marker) {
    return marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7);
}

// The position just past the entropy-coded data that starts at `at`: the next real marker.
qint64 skip_entropy_data(const QByteArray& data, qint64 at) {
    const qint64 size = data.size();
    while (at + 1 < size) {
        if (byte_at(data, at) == 0xFF && !is_restart_or_stuffing(byte_at(data, at + 1)) &&
            byte_at(data, at + 1) != 0xFF) {
            return at;
        }
        ++at;
    }
    return size;
}

// Walks the marker segments of the main image: segments with a length (APPn, and with them an
// EXIF thumbnail that holds its own end marker) are skipped whole, each scan up to the marker
// after it. Complete when the main image's end-of-image marker is reached.
bool jpeg_is_truncated(const QByteArray& data) {
    if (!starts_jpeg(data)) {
        return true;
    }
    bool scanned = false;
    JpegMarkerWalk walk(data, StrayBytes::Skip);  // stray bytes: libjpeg skips them too
    while (const std::optional<JpegMarker> marker = walk.next()) {
        const uint8_t code = marker->code;
        if (code == JPEG_EOI) {
            return !scanned;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= JPEG_SOI)) {
            walk.continue_at(marker->at + 2);  // markers without a length
            continue;
        }
        if (marker->length < 0) {
            return true;
        }
        if (code == JPEG_SOS) {
            scanned = true;
            walk.continue_at(skip_entropy_data(data, marker->segment_end()));
        }
    }
    return true;
}

// Uncompressed and bit-field BMPs must hold every row the header announces. Run-length
// encoded ones carry no size to check against and are left to the reader.
bool bmp_is_truncated(const QByteArray& data) {
    constexpr qint64 FILE_HEADER = 14;
    if (data.size() < FILE_HEADER + 12) {
        return true;
    }
    const qint64 offset = u32le(data, 10);
    const qint64 header = u32le(data, FILE_HEADER);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bits = 0;
    qint64 compression = 0;
    if (header == 12) {  // OS/2 core header
        width = u16le(data, 18);
        height = u16le(data, 20);
        bits = u16le(data, 24);
    } else {
        if (data.size() < FILE_HEADER + 20) {
            return true;
        }
        width = qint32(u32le(data, 18));
        height = qint32(u32le(data, 22));
        bits = u16le(data, 28);
        compression = u32le(data, 30);
    }
    constexpr qint64 BI_RGB = 0;
    constexpr qint64 BI_BITFIELDS = 3;
    constexpr qint64 BI_ALPHABITFIELDS = 6;
    if (compression != BI_RGB && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS) {
        return false;
    }
    if (bits <= 0 || bits > 64 || offset < 0 || offset > data.size()) {
        return offset > data.size();
    }
    const qint64 stride = (qAbs(width) * bits + 31) / 32 * 4;
    return stride > 0 && qAbs(height) > (data.size() - offset) / stride;
}

// Skips a chain of GIF sub-blocks from `at`; returns the position past its terminator, or -1
// when the data stops first.
qint64 skip_gif_sub_blocks(const QByteArray& data, qint64 at) {
    while (at < data.size()) {
        const qint64 length = byte_at(data, at);
        ++at;
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return -1;
}

qint64 gif_colour_table_bytes(uint8_t flags) {
    return (flags & 0x80) ? 3 * (qint64(2) << (flags & 0x07)) : 0;
}

// Complete when the first image's data ends with its terminator block.
bool gif_is_truncated(const QByteArray& data) {
    constexpr qint64 SCREEN_DESCRIPTOR_END = 13;
    if (data.size() < SCREEN_DESCRIPTOR_END) {
        return true;
    }
    qint64 at = SCREEN_DESCRIPTOR_END + gif_colour_table_bytes(byte_at(data, 10));
    while (at >= 0 && at < data.size()) {
        const uint8_t introducer = byte_at(data, at);
        if (introducer == 0x21) {  // extension: label, then sub-blocks
            at = skip_gif_sub_blocks(data, at + 2);
        } else if (introducer == 0x2C) {  // image descriptor, colour table, code size, data
            constexpr qint64 DESCRIPTOR = 10;
            if (at + DESCRIPTOR > data.size()) {
                return true;
            }
            at += DESCRIPTOR + gif_colour_table_bytes(byte_at(data, at + 9)) + 1;
            return skip_gif_sub_blocks(data, at) < 0;
        } else {
            return false;  // trailer or unknown block: the reader decides
        }
    }
    return true;
}

// The pixel data is one C array; its closing brace ends it.
bool xbm_is_truncated(const QByteArray& data) {
    const qsizetype open = data.indexOf('{');
    return open < 0 || data.indexOf('}', open) < 0;
}

// Every chunk must lie within the data, up to the end chunk, and each critical one (its type
// capitalised) must have its checksum right; libpng refuses the same, but prints the fault on
// standard error from its default handler, which Qt leaves in place. Like libpng, a damaged
// ancillary chunk (text, colour profile) does not stop the picture.
bool png_is_truncated(const QByteArray& data) {
    PngChunkWalk walk(data);
    while (const std::optional<PngChunk> chunk = walk.next()) {
        if (chunk->end() > data.size()) {
            return true;
        }
        const auto* typed = reinterpret_cast<const Bytef*>(chunk->type);
        const bool critical = (typed[0] & 0x20) == 0;
        if (critical && quint32(crc32(0, typed, uInt(chunk->length + 4))) !=
                            png_u32(data, chunk->data() + chunk->length)) {
            return true;
        }
        if (chunk->is("IEND")) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool is_truncated(const QByteArray& data, const QByteArray& format) {
    if (format == "jpeg") {
        return jpeg_is_truncated(data);
    }
    if (format == "bmp") {
        return bmp_is_truncated(data);
    }
    if (format == "gif") {
        return gif_is_truncated(data);
    }
    if (format == "png") {
        return png_is_truncated(data);
    }
    if (format == "xbm") {
        return xbm_is_truncated(data);
    }
    return false;
}

}  // namespace vexlora
