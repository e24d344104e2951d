/*
 * Reads and writes PNG's chunk framing: starts_png compares the leading bytes with the signature,
 * PngChunkWalk hops from one length field to the next by each chunk's declared length, and
 * append_png_chunk writes length, type, data and a zlib CRC-32.
 */
#include "imaging/codecs/png_chunks.h"

#include <zlib.h>

#include <QtEndian>

namespace vexlora {

bool starts_png(QByteArrayView data) {
    return data.startsWith(QByteArrayView(PNG_SIGNATURE, PNG_SIGNATURE_BYTES));
}

quint32 png_u32(const QByteArray& data, qint64 at) {
    return qFromBigEndian<quint32>(data.constData() + at);
}

std::optional<PngChunk> PngChunkWalk::next() {
    // Only the 12 framing bytes must fit; a chunk claiming a huge length is still returned, and
    // callers compare end() with the size.
    if (at_ + PNG_CHUNK_OVERHEAD > data_.size()) {
        return std::nullopt;
    }
    PngChunk chunk;
    chunk.at = at_;
    chunk.length = png_u32(data_, at_);
    chunk.type = data_.constData() + at_ + 4;
    // at_ may now lie past the end, which makes the next call return nothing.
    at_ = chunk.end();
    return chunk;
}

void append_png_chunk(QByteArray& out, const char* type, const char* data, qsizetype size) {
    char length[4];
    qToBigEndian(quint32(size), length);
    out.append(length, 4);
    // The CRC starts here, after the length field, so it covers the type and data only.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    const auto crc =
        crc32_z(0, reinterpret_cast<const Bytef*>(out.constData() + start), size_t(size) + 4);
    char crc_bytes[4];
    qToBigEndian(quint32(crc), crc_bytes);
    out.append(crc_bytes, 4);
}

}  // namespace vexlora
