/*
 * Encodes and decodes PNG bytes for in-memory hand-overs. The encoder sizes the whole file up
 * front and fills one buffer in a single pass: signature, an IHDR for 8-bit RGBA, one IDAT holding
 * a zlib stream of stored deflate blocks whose rows all carry filter byte 0, then IEND. The
 * decoder first parses the chunks. When they form an 8-bit RGB or RGBA PNG with nothing but
 * ignorable extras, it inflates the IDAT chunks in order, undoes each row's filter and writes
 * straight into a working image. Anything else goes to the general decoder.
 */
#include "imaging/png_handover.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "imaging/decode.h"
#include "imaging/huge_pages.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

const uchar PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The largest length that a stored deflate block's 16-bit LEN field can hold.
constexpr qint64 STORED_BLOCK = 65535;

// Big-endian, as PNG stores its integers; advances the pointer past the four bytes.
void put_u32(uchar*& out, quint32 value) {
    *out++ = uchar(value >> 24);
    *out++ = uchar(value >> 16);
    *out++ = uchar(value >> 8);
    *out++ = uchar(value);
}

quint32 get_u32(const uchar* in) {
    return (quint32(in[0]) << 24) | (quint32(in[1]) << 16) | (quint32(in[2]) << 8) | quint32(in[3]);
}

// Writes the filtered rows (filter byte 0, then the pixels) as stored deflate blocks.
class StoredWriter {
  public:
    // `total` must be the exact byte count that put() will receive in all. The block lengths come
    // from it, and BFINAL is set only on the block that brings remaining_ to zero.
    StoredWriter(uchar* out, qint64 total) : out_(out), remaining_(total) {}

    void put(const uchar* data, qint64 size) {
        while (size > 0) {
            // A block is opened only when more data arrives, so a row may continue across a block
            // boundary.
            if (block_left_ == 0) {
                start_block();
            }
            const qint64 n = std::min(size, block_left_);
            std::memcpy(out_, data, static_cast<size_t>(n));
            out_ += n;
            data += n;
            size -= n;
            block_left_ -= n;
        }
    }
    uchar* end() const { return out_; }

  private:
    void start_block() {
        // Example: 100000 bytes give a 65535-byte block with BFINAL 0, then a 34465-byte block
        // with BFINAL 1.
        block_left_ = std::min(remaining_, STORED_BLOCK);
        remaining_ -= block_left_;
        *out_++ = remaining_ == 0 ? 1 : 0;  // BFINAL on the last block, BTYPE 00 (stored)
        // Deflate's stored-block header: LEN little-endian, then NLEN, its one's complement.
        const auto len = static_cast<quint16>(block_left_);
        *out_++ = uchar(len & 0xff);
        *out_++ = uchar(len >> 8);
        *out_++ = uchar(~len & 0xff);
        *out_++ = uchar((~len >> 8) & 0xff);
    }

    uchar* out_;
    qint64 remaining_;
    qint64 block_left_ = 0;
};

// The CRC covers the chunk type and data, from type_start to the current position, but not the
// length field. It is appended after the data.
void write_chunk_crc(uchar*& out, const uchar* type_start) {
    const auto crc = crc32(0, type_start, static_cast<uInt>(out - type_start));
    put_u32(out, static_cast<quint32>(crc));
}

struct PlainPng {
    int width = 0;
    int height = 0;
    int channels = 0;                                    // 3 (RGB) or 4 (RGBA)
    // Pointers into the caller's byte array, so a PlainPng is usable only while those bytes live.
    std::vector<std::pair<const uchar*, quint32>> data;  // the IDAT chunks in order
};

// The chunks we may ignore without changing the pixels.
bool is_ignorable(const uchar* type) {
    // Ancillary chunks with no bearing on the pixel values. Any other chunk type sends the file to
    // the general decoder.
    for (const char* name : {"pHYs", "tEXt", "zTXt", "iTXt", "tIME"}) {
        if (std::memcmp(type, name, 4) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<PlainPng> parse_plain(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    // The signature and a full IHDR chunk (12 bytes of frame around 13 of data) must at least fit.
    if (size < 8 + 25 || std::memcmp(data, PNG_SIGNATURE, 8) != 0) {
        return std::nullopt;
    }
    PlainPng png;
    qint64 at = 8;
    bool header = false;
    while (at + 12 <= size) {
        const quint32 length = get_u32(data + at);
        const uchar* type = data + at + 4;
        const uchar* body = type + 4;
        // Compared by subtraction, because at + 12 <= size holds here; a length near 2^32
        // therefore cannot overflow a sum.
        if (length > size - at - 12) {
            return std::nullopt;  // truncated: let the general decoder describe it
        }
        // Only depth 8, colour type 2 (RGB) or 6 (RGBA), compression 0, filter method 0 and no
        // interlace qualify.
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            png.width = static_cast<int>(get_u32(body));
            png.height = static_cast<int>(get_u32(body + 4));
            const uchar depth = body[8];
            const uchar colour = body[9];
            if (depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 ||
                body[12] != 0 || png.width <= 0 || png.height <= 0) {
                return std::nullopt;
            }
            png.channels = colour == 6 ? 4 : 3;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0 && header) {
            png.data.emplace_back(body, length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // Reaching IEND with a header and at least one IDAT is the only success; anything
            // after IEND is not read.
            return header && !png.data.empty() ? std::optional<PlainPng>(png) : std::nullopt;
        } else if (!is_ignorable(type)) {
            return std::nullopt;
        }
        at += 12 + length;
    }
    // The bytes ran out before an IEND chunk.
    return std::nullopt;
}

// Inflates the concatenated IDAT data on demand.
class Inflater {
  public:
    // Keeps a reference to png, which must outlive the Inflater. A failed zlib initialisation is
    // reported as bad_alloc.
    explicit Inflater(const PlainPng& png) : png_(png) {
        if (inflateInit(&stream_) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills exactly `size` bytes, feeding the next IDAT chunk whenever zlib has used up the
    // current one, so a row may span chunk boundaries.
    void read(uchar* out, size_t size) {
        stream_.next_out = out;
        stream_.avail_out = static_cast<uInt>(size);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0 && next_ < png_.data.size()) {
                stream_.next_in = const_cast<Bytef*>(png_.data[next_].first);
                stream_.avail_in = png_.data[next_].second;
                ++next_;
            }
            const int status = inflate(&stream_, Z_NO_FLUSH);
            // The stream ended while output was still owed, so the picture data is short.
            if (status == Z_STREAM_END && stream_.avail_out > 0) {
                throw std::runtime_error("The PNG data ends before the last row.");
            }
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                throw std::runtime_error("The PNG data is damaged.");
            }
            // Z_BUF_ERROR only means no progress was possible; it becomes an error once no IDAT
            // input remains.
            if (status == Z_BUF_ERROR && stream_.avail_in == 0 && next_ >= png_.data.size()) {
                throw std::runtime_error("The PNG data ends before the last row.");
            }
        }
    }

  private:
    const PlainPng& png_;
    z_stream stream_{};
    size_t next_ = 0;
};

// The Paeth predictor: whichever of left, up and upper-left lies closest to left + up −
// upper-left, with ties going to left, then up.
uchar paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return uchar(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Undoes a row's filter in place; `previous` is the unfiltered row above (null for the first).
void unfilter(uchar filter, uchar* row, const uchar* previous, int size, int bpp) {
    // Filter types 0–4 are None, Sub, Up, Average and Paeth. Bytes left of the first pixel, and
    // the row above the first row, count as 0.
    switch (filter) {
        case 0:
            return;
        case 1:
            // Runs left to right in place, so row[i - bpp] is already unfiltered.
            for (int i = bpp; i < size; ++i)
                row[i] = uchar(row[i] + row[i - bpp]);
            return;
        case 2:
            // For the first row, Up adds zero and leaves the bytes as they are.
            if (previous) {
                for (int i = 0; i < size; ++i)
                    row[i] = uchar(row[i] + previous[i]);
            }
            return;
        case 3:
            for (int i = 0; i < size; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = previous ? previous[i] : 0;
                // Example: left 200 and up 101 give (301 >> 1) = 150 added.
                row[i] = uchar(row[i] + ((left + up) >> 1));
            }
            return;
        case 4:
            for (int i = 0; i < size; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = previous ? previous[i] : 0;
                const int corner = previous && i >= bpp ? previous[i - bpp] : 0;
                row[i] = uchar(row[i] + paeth(left, up, corner));
            }
            return;
        default:
            throw std::runtime_error("The PNG data has an unknown row filter.");
    }
}

QImage decode_plain(const PlainPng& png) {
    check_allocation_limit(png.width, png.height);
    QImage image = allocate_working_image(png.width, png.height);
    Inflater inflater(png);
    const int row_size = png.width * png.channels;
    // RGB rows are unfiltered in two alternating scratch rows, because the image's 4-byte pixels
    // cannot serve as the row above. RGBA rows are unfiltered in the image's own scan lines.
    std::vector<uchar> rows(png.channels == 3 ? 2 * static_cast<size_t>(row_size) : 0);
    for (int y = 0; y < png.height; ++y) {
        uchar filter = 0;
        inflater.read(&filter, 1);
        if (png.channels == 4) {
            uchar* row = image.scanLine(y);
            inflater.read(row, static_cast<size_t>(row_size));
            unfilter(filter, row, y > 0 ? image.constScanLine(y - 1) : nullptr, row_size, 4);
            continue;
        }
        // Example: row 5 is written to scratch row 1 and reads row 4 from scratch row 0.
        uchar* row = rows.data() + (y % 2) * row_size;
        const uchar* previous = y > 0 ? rows.data() + ((y + 1) % 2) * row_size : nullptr;
        inflater.read(row, static_cast<size_t>(row_size));
        unfilter(filter, row, previous, row_size, 3);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < png.width; ++x) {
            out[4 * x] = row[3 * x];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    return image;
}

}  // namespace

QByteArray encode_png_handover(const QImage& image) {
    const QImage rgba = to_working_image(image);
    const qint64 width = rgba.width();
    const qint64 height = rgba.height();
    // A filter byte plus 4 bytes per pixel per row. For 4000 × 3000 that is 3000 × 16001 =
    // 48003000 bytes, which needs 733 stored blocks.
    const qint64 raw = height * (1 + 4 * width);
    const qint64 blocks = std::max<qint64>(1, (raw + STORED_BLOCK - 1) / STORED_BLOCK);
    // A two-byte zlib header, the data, five header bytes per stored block and the four-byte
    // Adler-32 trailer. For 4000 × 3000 that comes to 48006671 bytes.
    const qint64 zlib_size = 2 + raw + 5 * blocks + 4;
    // PNG allows at most 2^31 − 1 bytes in one chunk.
    if (zlib_size > 0x7fffffff) {
        throw std::length_error("The picture is too large for one PNG data chunk.");
    }
    QByteArray bytes;
    // Signature (8), IHDR chunk (25), the IDAT frame (12) around the zlib stream, and IEND (12).
    bytes.resize(8 + 25 + 12 + zlib_size + 12);
    advise_huge_pages(bytes.data(), bytes.size());
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    std::memcpy(out, PNG_SIGNATURE, 8);
    out += 8;

    put_u32(out, 13);
    const uchar* type = out;
    std::memcpy(out, "IHDR", 4);
    out += 4;
    put_u32(out, static_cast<quint32>(width));
    put_u32(out, static_cast<quint32>(height));
    const uchar header_rest[5] = {8, 6, 0, 0,
                                  0};  // 8 bits, RGBA, deflate, no filter set, no interlace
    std::memcpy(out, header_rest, 5);
    out += 5;
    write_chunk_crc(out, type);

    put_u32(out, static_cast<quint32>(zlib_size));
    type = out;
    std::memcpy(out, "IDAT", 4);
    out += 4;
    *out++ = 0x78;  // deflate, 32 KB window
    *out++ = 0x01;  // no preset dictionary, "fastest", header checksum
    StoredWriter writer(out, raw);
    // Adler-32 runs over the uncompressed bytes, filter bytes included, and closes the zlib
    // stream.
    uLong adler = adler32(0, nullptr, 0);
    const uchar no_filter = 0;
    for (int y = 0; y < rgba.height(); ++y) {
        writer.put(&no_filter, 1);
        writer.put(rgba.constScanLine(y), 4 * width);
        adler = adler32(adler, &no_filter, 1);
        adler = adler32(adler, rgba.constScanLine(y), static_cast<uInt>(4 * width));
    }
    out = writer.end();
    // The Adler-32 trailer lies inside IDAT, so the chunk CRC written next covers it.
    put_u32(out, static_cast<quint32>(adler));
    write_chunk_crc(out, type);

    // IEND carries no data; its CRC covers the type alone.
    put_u32(out, 0);
    type = out;
    std::memcpy(out, "IEND", 4);
    out += 4;
    write_chunk_crc(out, type);
    return bytes;
}

QImage decode_png_handover(const QByteArray& bytes) {
    if (const std::optional<PlainPng> png = parse_plain(bytes)) {
        // Once the fast path accepts the bytes, damage found while inflating throws from here
        // rather than falling back to the general decoder.
        return decode_plain(*png);
    }
    return decode_image_bytes(bytes);
}

}  // namespace vexlora
