#pragma once
// What a file's first bytes say it is. Decoders detect the format by content, so reading a file
// back cannot tell a BMP export that wrote PNG bytes from a right one; its header can.
#include <QByteArray>
#include <string>

namespace vexlora::test {

// Byte by byte through at(): the compiler cannot see the callers' size checks through a raw
// pointer into a possibly empty array, and warns.
inline quint16 le16_at(const QByteArray& bytes, int offset) {
    return quint16(uchar(bytes.at(offset)) | uchar(bytes.at(offset + 1)) << 8);
}

inline quint32 le32_at(const QByteArray& bytes, int offset) {
    return quint32(le16_at(bytes, offset)) | quint32(le16_at(bytes, offset + 2)) << 16;
}

// "png", "jpeg", "webp" (a RIFF container whose size field is the file's), "bmp" (a BITMAPV4 header
// with BI_BITFIELDS masks, the one kind we write), "ico" (an icon directory whose first entry holds
// PNG data), or "unknown".
inline std::string file_kind(const QByteArray& bytes) {
    static const QByteArray PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(PNG_SIGNATURE)) {
        return "png";
    }
    if (bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3))) {
        return "jpeg";
    }
    if (bytes.size() >= 16 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP" &&
        le32_at(bytes, 4) == quint32(bytes.size() - 8)) {
        return "webp";
    }
    constexpr quint32 V4_HEADER_SIZE = 108;
    constexpr quint32 BI_BITFIELDS = 3;
    if (bytes.size() >= 14 + 108 && bytes.startsWith("BM") &&
        le32_at(bytes, 14) == V4_HEADER_SIZE && le32_at(bytes, 30) == BI_BITFIELDS) {
        return "bmp";
    }
    constexpr int ICO_DIRECTORY = 6 + 16;
    if (bytes.size() >= ICO_DIRECTORY && le16_at(bytes, 0) == 0 && le16_at(bytes, 2) == 1 &&
        le16_at(bytes, 4) >= 1) {
        const quint32 data = le32_at(bytes, 18);
        if (data <= quint32(bytes.size()) && bytes.mid(data).startsWith(PNG_SIGNATURE)) {
            return "ico";
        }
    }
    return "unknown";
}

// A WebP file's first chunk: "VP8L" for lossless, "VP8 " for lossy, "VP8X" for the extended form.
inline QByteArray webp_first_chunk(const QByteArray& bytes) {
    return bytes.mid(12, 4);
}

}  // namespace vexlora::test
