/*
 * Finds a file's XMP packet, choosing the method from the file's leading bytes, and returns it
 * with a copy of the file in which no metadata reader will find XMP. JPEG and WebP keep every byte
 * in place and alter one byte of each XMP segment or chunk. TIFF overwrites the packet with spaces
 * where it lies. PNG is rebuilt without its text chunks, except EXIF and IPTC profiles of
 * acceptable size. xmp_property_count measures a packet in one pass that stops past a limit, and
 * is_xmp_packet_within_limits adds the byte limit to that count.
 */
#include "imaging/codecs/xmp_packets.h"

#include <cstring>
#include <limits>

#include "imaging/codecs/png_chunks.h"
#include "imaging/codecs/png_text.h"

namespace vexlora {
namespace {

uint8_t byte_at(const QByteArray& data, qsizetype at) {
    return static_cast<uint8_t>(data[at]);
}

// --- JPEG: the APP1 segments that begin with XMP's namespace, before the first scan ---

constexpr char JPEG_XMP_IDENTIFIER[] = "http://ns.adobe.com/xap/1.0/";  // and its zero byte
// 29 bytes: the 28 characters plus the terminator, so a longer namespace string does not match.
constexpr qsizetype JPEG_XMP_IDENTIFIER_BYTES = sizeof(JPEG_XMP_IDENTIFIER);
constexpr uint8_t MARKER_SOS = 0xDA;
constexpr uint8_t MARKER_EOI = 0xD9;
constexpr uint8_t MARKER_APP1 = 0xE1;

bool jpeg_marker_has_length(uint8_t marker) {
    // TEM, RST0–7, SOI and EOI stand alone; every other marker is followed by a two-byte length.
    return !(marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9));
}

// Walks the segments as exiv2 does: bytes before a marker are stepped over, fill bytes too.
SeparatedXmp separated_jpeg_xmp(const QByteArray& file) {
    SeparatedXmp separated{{}, file};
    // Starts just past the SOI marker.
    qsizetype at = 2;
    const qsizetype size = file.size();
    while (at < size) {
        while (at < size && byte_at(file, at) != 0xFF) {
            ++at;
        }
        while (at < size && byte_at(file, at) == 0xFF) {
            ++at;
        }
        if (at >= size) {
            break;
        }
        const uint8_t marker = byte_at(file, at++);
        // The walk ends at the first scan, so XMP placed after image data is not seen.
        if (marker == MARKER_SOS || marker == MARKER_EOI) {
            break;
        }
        if (!jpeg_marker_has_length(marker)) {
            continue;
        }
        if (at + 2 > size) {
            break;
        }
        // The big-endian length counts its own two bytes. For example, a length of 31 leaves 29
        // content bytes: exactly the identifier, with an empty packet.
        const int length = int(byte_at(file, at)) << 8 | byte_at(file, at + 1);
        const qsizetype content = at + 2;
        // Clamped, so a segment cut short by the end of the file still yields the bytes it has.
        const qsizetype end = std::min<qsizetype>(at + length, size);
        // A length below 2 cannot cover itself; stopping here keeps the walk from moving
        // backwards.
        if (length < 2) {
            break;
        }
        if (marker == MARKER_APP1 && end - content >= JPEG_XMP_IDENTIFIER_BYTES &&
            std::memcmp(file.constData() + content, JPEG_XMP_IDENTIFIER,
                        size_t(JPEG_XMP_IDENTIFIER_BYTES)) == 0) {
            // Only the first packet is kept, but every XMP segment is altered below.
            if (separated.packet.isEmpty()) {
                separated.packet = file.mid(content + JPEG_XMP_IDENTIFIER_BYTES,
                                            end - content - JPEG_XMP_IDENTIFIER_BYTES);
            }
            // The first identifier byte changes, so the file's length and offsets stay the same.
            separated.rest[content] = 'x';  // no longer the identifier a reader looks for
        }
        at = end;
    }
    return separated;
}

// --- WebP: the "XMP " chunk of the RIFF container ---

quint32 little_endian_32(const QByteArray& data, qsizetype at) {
    // Reads from byte 3 down to byte 0, which assembles a little-endian value.
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | byte_at(data, at + i);
    }
    return value;
}

SeparatedXmp separated_webp_xmp(const QByteArray& file) {
    SeparatedXmp separated{{}, file};
    constexpr qsizetype FIRST_CHUNK = 12;
    // Chunks begin after the 12-byte RIFF header, and each needs 8 bytes of its own header: the
    // type, then the length.
    for (qsizetype at = FIRST_CHUNK; at + 8 <= file.size();) {
        const quint32 length = little_endian_32(file, at + 4);
        // Computed in 64 bits, so a length near 4 GiB cannot wrap the position.
        const qint64 end = qint64(at) + 8 + length;
        if (file.mid(at, 4) == "XMP ") {
            if (separated.packet.isEmpty()) {
                separated.packet =
                    file.mid(at + 8, qsizetype(std::min<qint64>(length, file.size() - at - 8)));
            }
            // "XMP " becomes "XMP_"; the chunk's size and place are unchanged.
            separated.rest[at + 3] = '_';  // a chunk of a kind no reader knows
        }
        // RIFF pads odd chunks to an even size. For example, a length of 7 at position 12 puts the
        // next chunk at 12 + 8 + 7 + 1 = 28. The clamp lets an oversized length end the loop.
        at = qsizetype(std::min<qint64>(end + (length & 1), std::numeric_limits<qsizetype>::max()));
    }
    return separated;
}

// --- TIFF: tag 700 (XMLPacket) of the first directory ---

class TiffReader {
  public:
    // "MM" marks big-endian data; anything else is read as little-endian.
    explicit TiffReader(const QByteArray& data) : data_(data), big_(data.startsWith("MM")) {}
    bool holds(qint64 at, qint64 count) const {
        return at >= 0 && count >= 0 && at + count <= data_.size();
    }
    quint32 u16(qint64 at) const {
        const quint32 a = byte_at(data_, qsizetype(at));
        const quint32 b = byte_at(data_, qsizetype(at + 1));
        return big_ ? (a << 8 | b) : (a | b << 8);
    }
    quint32 u32(qint64 at) const {
        return big_ ? (u16(at) << 16 | u16(at + 2)) : (u16(at) | u16(at + 2) << 16);
    }

  private:
    const QByteArray& data_;
    bool big_;
};

constexpr quint32 TIFF_TAG_XMP = 700;

SeparatedXmp separated_tiff_xmp(const QByteArray& file) {
    SeparatedXmp separated{{}, file};
    const TiffReader tiff(file);
    if (!tiff.holds(0, 8)) {
        return separated;
    }
    // The offset of the first directory lies at byte 4.
    const qint64 directory = tiff.u32(4);
    if (!tiff.holds(directory, 2)) {
        return separated;
    }
    const qint64 entries = tiff.u16(directory);
    // Each entry is 12 bytes after the directory's two-byte count; the loop stops at the first
    // entry that does not fit.
    for (qint64 i = 0; i < entries && tiff.holds(directory + 2 + 12 * i, 12); ++i) {
        const qint64 entry = directory + 2 + 12 * i;
        if (tiff.u16(entry) != TIFF_TAG_XMP) {
            continue;
        }
        const qint64 count = tiff.u32(entry + 4);  // bytes: the tag's type is BYTE or UNDEFINED
        // A value of up to 4 bytes sits in the entry itself; a longer one lies at the offset
        // stored there.
        const qint64 value = count <= 4 ? entry + 8 : qint64(tiff.u32(entry + 8));
        // A packet reaching past the data is neither taken nor blanked, and the search still ends
        // at this tag.
        if (tiff.holds(value, count)) {
            separated.packet = file.mid(qsizetype(value), qsizetype(count));
            // blanked where it lies: every offset in the file stays as it was
            std::memset(separated.rest.data() + value, ' ', size_t(count));
        }
        break;
    }
    return separated;
}

// --- PNG: text chunks ---

bool is_png_xmp_keyword(const QByteArray& keyword) {
    return keyword == "XML:com.adobe.xmp" || keyword == "Raw profile type xmp";
}

// The text entries exiv2 reads as EXIF or IPTC; the others are not left to it.
bool is_png_profile_keyword(const QByteArray& keyword) {
    return keyword == "Raw profile type exif" || keyword == "Raw profile type APP1" ||
           keyword == "Raw profile type iptc";
}

// rest starts empty here and is assembled from the pieces between dropped chunks.
SeparatedXmp separated_png_xmp(const QByteArray& file) {
    SeparatedXmp separated;
    // A raw profile spells each byte in two digits, with line breaks.
    const std::vector<PngTextEntry> entries =
        png_text_entries(file, qsizetype(3) * XMP_PACKET_LIMIT_BYTES);
    // copied_to marks the end of the last dropped chunk. This relies on the entries coming in file
    // order without overlap.
    qsizetype copied_to = 0;
    for (const PngTextEntry& entry : entries) {
        if (is_png_xmp_keyword(entry.keyword) && separated.packet.isEmpty() && !entry.too_large) {
            separated.packet =
                entry.keyword == "XML:com.adobe.xmp" ? entry.text : raw_profile_bytes(entry.text);
        }
        if (is_png_profile_keyword(entry.keyword) && !entry.too_large) {
            // A kept profile's chunk is not copied yet: it goes out with the bytes before the next
            // dropped chunk, or with the tail.
            continue;
        }
        separated.rest.append(file.constData() + copied_to, entry.chunk_start - copied_to);
        copied_to = entry.chunk_end;
    }
    // Still 0 when no chunk was dropped, so the file is returned as it is.
    if (copied_to == 0) {
        separated.rest = file;
        return separated;
    }
    // The tail after the last dropped chunk.
    separated.rest.append(file.constData() + copied_to, file.size() - copied_to);
    return separated;
}

bool is_name_character(char c) {
    return c != '=' && c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\n' && c != '\r';
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

SeparatedXmp separated_xmp(const QByteArray& file) {
    if (file.startsWith("\xFF\xD8")) {
        return separated_jpeg_xmp(file);
    }
    if (file.size() >= 12 && file.startsWith("RIFF") && file.mid(8, 4) == "WEBP") {
        return separated_webp_xmp(file);
    }
    // The sizes are given explicitly because these signatures contain a zero byte.
    if (file.startsWith(QByteArray("II*\0", 4)) || file.startsWith(QByteArray("MM\0*", 4))) {
        return separated_tiff_xmp(file);
    }
    if (starts_png(file)) {
        return separated_png_xmp(file);
    }
    return SeparatedXmp{{}, file};
}

int xmp_property_count(const QByteArray& packet, int limit) {
    // Returns the largest int, so any limit rejects the packet.
    if (packet.contains("<!DOCTYPE") || packet.contains("<!ENTITY")) {
        return std::numeric_limits<int>::max();
    }
    const char* at = packet.constData();
    const char* const end = at + packet.size();
    // Moves past the next terminator, or to the end when there is none.
    const auto skip_past = [&](const char* terminator) {
        const qsizetype found = packet.indexOf(terminator, qsizetype(at - packet.constData()));
        at = found < 0 ? end : packet.constData() + found + qsizetype(std::strlen(terminator));
    };
    int count = 0;
    // The loop ends once the count passes limit, so any result above limit is only a lower bound.
    while (count <= limit) {
        at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
        if (at == nullptr) {
            break;
        }
        ++at;
        // End tags and processing instructions add nothing.
        if (at < end && (*at == '/' || *at == '?')) {
            skip_past(">");
            continue;
        }
        if (at < end && *at == '!') {
            // Comments are skipped to "-->"; any other declaration is skipped to the next '>'.
            skip_past(packet.mid(at - packet.constData(), 3) == "!--" ? "-->" : ">");
            continue;
        }
        // For example, <rdf:Description x:a="1" xmlns:x="u"> counts 2: the element and x:a.
        ++count;  // an element
        while (at < end && is_name_character(*at)) {
            ++at;
        }
        // its attributes, up to the tag's end
        while (at < end && *at != '>') {
            while (at < end && (is_space(*at) || *at == '/')) {
                ++at;
            }
            const char* name = at;
            while (at < end && is_name_character(*at)) {
                ++at;
            }
            if (at == name) {
                if (at < end && *at != '>') {
                    ++at;  // stray '=' or the like
                }
                continue;
            }
            // Both "xmlns" and "xmlns:prefix" are left out of the count.
            const bool declaration = at - name >= 5 && std::memcmp(name, "xmlns", 5) == 0;
            count += declaration ? 0 : 1;
            while (at < end && is_space(*at)) {
                ++at;
            }
            if (at < end && *at == '=') {
                ++at;
                while (at < end && is_space(*at)) {
                    ++at;
                }
                // A quoted value is skipped whole, so a '>' inside it does not end the tag.
                if (at < end && (*at == '"' || *at == '\'')) {
                    const char quote = *at++;
                    const void* closing = std::memchr(at, quote, size_t(end - at));
                    at = closing ? static_cast<const char*>(closing) + 1 : end;
                }
            }
        }
    }
    return count;
}

bool is_xmp_packet_within_limits(const QByteArray& packet) {
    // The byte limit is tested first, so an oversized packet is never scanned.
    return packet.size() <= XMP_PACKET_LIMIT_BYTES &&
           xmp_property_count(packet, XMP_PROPERTY_LIMIT) <= XMP_PROPERTY_LIMIT;
}

}  // namespace vexlora
