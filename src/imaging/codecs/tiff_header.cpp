/*
 * Reads a TIFF's header and first image directory for three tags: the byte-order mark picks
 * TiffBytes' endianness, the header's offset locates the directory, and each 12-byte entry of type
 * SHORT or LONG contributes its first value to the layout. Reads are checked against the data's
 * size: an entry whose value lies outside is skipped, and a directory running past the end gives
 * no layout.
 */
#include "imaging/codecs/tiff_header.h"

#include <cstdint>

namespace vexlora {
namespace {

constexpr qint64 HEADER_BYTES = 8;
constexpr qint64 ENTRY_BYTES = 12;

constexpr int TAG_BITS_PER_SAMPLE = 258;
constexpr int TAG_PHOTOMETRIC = 262;
constexpr int TAG_SAMPLE_FORMAT = 339;

constexpr int TYPE_SHORT = 3;
constexpr int TYPE_LONG = 4;

class TiffBytes {
  public:
    TiffBytes(const QByteArray& data, bool big_endian) : data_(data), big_endian_(big_endian) {}

    bool holds(qint64 at, qint64 count) const { return at >= 0 && at + count <= data_.size(); }

    qint64 u16(qint64 at) const {
        const qint64 first = byte(at);
        const qint64 second = byte(at + 1);
        // Bytes 0x01 0x02 read as 0x0102 big-endian and 0x0201 little-endian.
        return big_endian_ ? (first << 8) | second : first | (second << 8);
    }

    qint64 u32(qint64 at) const {
        const qint64 first = u16(at);
        const qint64 second = u16(at + 2);
        return big_endian_ ? (first << 16) | second : first | (second << 16);
    }

  private:
    // Cast through uint8_t so that bytes of 0x80 and above are not sign-extended.
    qint64 byte(qint64 at) const { return static_cast<uint8_t>(data_[qsizetype(at)]); }

    const QByteArray& data_;
    bool big_endian_;
};

// The first value of a SHORT or LONG entry: within the entry when it fits in its four bytes
// (left-justified in either byte order), elsewhere at the offset the entry gives.
std::optional<int> first_value(const TiffBytes& bytes, qint64 entry) {
    const qint64 type = bytes.u16(entry + 2);
    const qint64 count = bytes.u32(entry + 4);
    if ((type != TYPE_SHORT && type != TYPE_LONG) || count == 0) {
        return std::nullopt;
    }
    const qint64 width = type == TYPE_SHORT ? 2 : 4;
    // Values fitting in four bytes sit in the entry itself: two SHORTs inline, but three SHORTs
    // (six bytes) lie at the offset the entry gives.
    const qint64 at = count * width <= 4 ? entry + 8 : bytes.u32(entry + 8);
    if (!bytes.holds(at, width)) {
        return std::nullopt;
    }
    const qint64 value = width == 2 ? bytes.u16(at) : bytes.u32(at);
    // A LONG above INT32_MAX does not fit the layout's int, and the entry is ignored.
    return value <= INT32_MAX ? std::optional<int>(int(value)) : std::nullopt;
}

}  // namespace

std::optional<TiffPixelLayout> tiff_pixel_layout(const QByteArray& data) {
    const bool little = data.startsWith(QByteArray("II*\0", 4));
    if (!little && !data.startsWith(QByteArray("MM\0*", 4))) {
        return std::nullopt;
    }
    // The first directory's offset is at bytes 4 to 7, so eight bytes are needed.
    if (data.size() < HEADER_BYTES) {
        return std::nullopt;
    }
    const TiffBytes bytes(data, !little);
    const qint64 directory = bytes.u32(4);
    if (!bytes.holds(directory, 2)) {
        return std::nullopt;
    }
    const qint64 entries = bytes.u16(directory);
    TiffPixelLayout layout;
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + i * ENTRY_BYTES;
        // A directory cut off partway gives no layout at all rather than a partial one.
        if (!bytes.holds(entry, ENTRY_BYTES)) {
            return std::nullopt;
        }
        const std::optional<int> value = first_value(bytes, entry);
        // Entries of other types, or with no values, leave their fields unchanged.
        if (!value) {
            continue;
        }
        // When a tag appears twice, the later entry wins.
        switch (bytes.u16(entry)) {
            case TAG_BITS_PER_SAMPLE:
                layout.bits_per_sample = *value;
                break;
            case TAG_PHOTOMETRIC:
                layout.photometric = *value;
                break;
            case TAG_SAMPLE_FORMAT:
                layout.sample_format = *value;
                break;
            default:
                break;
        }
    }
    return layout;
}

}  // namespace vexlora
