// Our own PNG container over zlib, for the files the user keeps: a photo in about half a second,
// where Qt's writer, which lets us choose neither the row filter nor the zlib strategy and tries
// every row filter on every row, takes over a second even at zlib level 1.

#include "imaging/encode.h"

#include <zlib.h>

#include <QtEndian>
#include <new>
#include <stdexcept>
#include <vector>

#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr char SIGNATURE[] = "\x89PNG\r\n\x1a\n";
constexpr uchar FILTER_SUB = 1;
constexpr int ZLIB_LEVEL = 6;           // with Z_RLE the level hardly changes speed or size
constexpr uInt CHUNK_LIMIT = 1u << 30;  // well below PNG's 2^31 - 1 bytes per chunk

void append_u32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void append_chunk(QByteArray& out, const char* type, const char* data, quint32 size) {
    append_u32(out, size);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, qsizetype(size));
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), size + 4);
    append_u32(out, quint32(crc));
}

QByteArray header_data(const QImage& image) {
    QByteArray data;
    append_u32(data, quint32(image.width()));
    append_u32(data, quint32(image.height()));
    data.append(char(8));     // bits per channel
    data.append(char(6));     // colour type: RGBA
    data.append(3, char(0));  // deflate, adaptive filtering, no interlace
    return data;
}

class Deflater {
  public:
    Deflater() {
        if (deflateInit2(&stream_, ZLIB_LEVEL, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void reserve(uLong input_size) {
        output_.reserve(qsizetype(deflateBound(&stream_, input_size)));
    }

    void feed(const uchar* data, uInt size, int flush) {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = size;
        int status = Z_OK;
        do {
            uchar buffer[1 << 16];
            stream_.next_out = buffer;
            stream_.avail_out = sizeof buffer;
            status = deflate(&stream_, flush);
            if (status == Z_STREAM_ERROR) {
                throw std::runtime_error("The PNG data could not be compressed.");
            }
            output_.append(reinterpret_cast<const char*>(buffer),
                           qsizetype(sizeof buffer - stream_.avail_out));
        } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    const QByteArray& output() const { return output_; }

  private:
    z_stream stream_{};
    QByteArray output_;
};

// Row filter "Sub": each byte minus the same channel of the pixel to its left.
void filter_sub(const uchar* row, qsizetype bytes, uchar* out) {
    out[0] = FILTER_SUB;
    for (qsizetype i = 0; i < bytes && i < 4; ++i) {
        out[1 + i] = row[i];
    }
    for (qsizetype i = 4; i < bytes; ++i) {
        out[1 + i] = uchar(row[i] - row[i - 4]);
    }
}

}  // namespace

QByteArray encode_png(const QImage& image) {
    const QImage rgba = to_working_image(image);
    const qsizetype row_bytes = qsizetype(rgba.width()) * 4;
    Deflater deflater;
    deflater.reserve(uLong((row_bytes + 1) * rgba.height()));
    std::vector<uchar> filtered(size_t(row_bytes) + 1);
    for (int y = 0; y < rgba.height(); ++y) {
        filter_sub(rgba.constScanLine(y), row_bytes, filtered.data());
        deflater.feed(filtered.data(), uInt(filtered.size()),
                      y + 1 == rgba.height() ? Z_FINISH : Z_NO_FLUSH);
    }

    const QByteArray& compressed = deflater.output();
    QByteArray out;
    out.reserve(compressed.size() + 1024);
    out.append(SIGNATURE, 8);
    const QByteArray header = header_data(rgba);
    append_chunk(out, "IHDR", header.constData(), quint32(header.size()));
    for (qsizetype offset = 0; offset < compressed.size(); offset += CHUNK_LIMIT) {
        const auto size = quint32(std::min<qsizetype>(CHUNK_LIMIT, compressed.size() - offset));
        append_chunk(out, "IDAT", compressed.constData() + offset, size);
    }
    append_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace vexlora
