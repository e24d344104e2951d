#pragma once
// PNG's chunks: the signature, the walk over a file's chunks that the decode path and the photo
// information read by, and the one writer of a chunk (length, type, data, CRC) for the encoder
// and the photo information.

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>
#include <optional>

namespace vexlora {

inline constexpr char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
inline constexpr qsizetype PNG_SIGNATURE_BYTES = 8;
// A chunk's length, type and CRC around its data.
inline constexpr qint64 PNG_CHUNK_OVERHEAD = 12;

bool starts_png(QByteArrayView data);

struct PngChunk {
    qint64 at = 0;          // its length field
    qint64 length = 0;      // of its data, as that field says
    const char* type = {};  // its four letters, within the file's bytes

    bool is(const char (&name)[5]) const { return std::memcmp(type, name, 4) == 0; }
    qint64 data() const { return at + 8; }
    // Where the next chunk starts; may lie beyond the file's end when the chunk is cut off.
    qint64 end() const { return at + PNG_CHUNK_OVERHEAD + length; }
};

// Walks the chunks after the signature (not checked), each one whose length, type and CRC
// would fit in the bytes left; its data may not (compare end() with the size).
class PngChunkWalk {
  public:
    explicit PngChunkWalk(const QByteArray& data) : data_(data) {}
    std::optional<PngChunk> next();

  private:
    const QByteArray& data_;
    qint64 at_ = PNG_SIGNATURE_BYTES;
};

// The big-endian 32-bit number at `at`.
quint32 png_u32(const QByteArray& data, qint64 at);

// Appends a whole chunk: the length, the type, the data and the CRC of type and data.
void append_png_chunk(QByteArray& out, const char* type, const char* data, qsizetype size);

}  // namespace vexlora
