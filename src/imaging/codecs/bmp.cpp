#include "imaging/codecs/bmp.h"

// Our own BMP writer: Qt's writes 24 bits per pixel and drops alpha.
#include <QtEndian>
#include <limits>
#include <stdexcept>

#include "core/huge_pages.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr quint32 FILE_HEADER_SIZE = 14;
constexpr quint32 V4_HEADER_SIZE = 108;
constexpr quint32 BI_BITFIELDS = 3;
constexpr quint32 LCS_SRGB = 0x73524742;   // 'sRGB'
constexpr qint32 PIXELS_PER_METRE = 2835;  // 72 dots per inch

class LittleEndianWriter {
  public:
    explicit LittleEndianWriter(char* out) : out_(out) {}
    void u16(quint16 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void s32(qint32 v) { put(v); }
    void zeros(int count) {
        std::fill(out_, out_ + count, char(0));
        out_ += count;
    }
    char* position() const { return out_; }

  private:
    template <typename T>
    void put(T v) {
        qToLittleEndian(v, out_);
        out_ += sizeof(T);
    }
    char* out_;
};

}  // namespace

QByteArray encode_bmp(const QImage& image) {
    const QImage rgba = to_working_image(image);
    const quint64 pixel_bytes = quint64(rgba.width()) * quint64(rgba.height()) * 4;
    const quint64 file_size = FILE_HEADER_SIZE + V4_HEADER_SIZE + pixel_bytes;
    if (file_size > std::numeric_limits<quint32>::max() ||
        file_size > quint64(std::numeric_limits<qsizetype>::max())) {
        throw std::runtime_error("The picture is too large for a BMP file.");
    }
    QByteArray bytes(qsizetype(file_size), Qt::Uninitialized);
    advise_huge_pages(bytes.data(), bytes.size());  // before the first write
    LittleEndianWriter w(bytes.data());
    // BITMAPFILEHEADER
    w.u16(0x4D42);  // "BM"
    w.u32(quint32(file_size));
    w.u32(0);
    w.u32(FILE_HEADER_SIZE + V4_HEADER_SIZE);
    // BITMAPV4HEADER; a positive height: rows are stored bottom-up
    w.u32(V4_HEADER_SIZE);
    w.s32(rgba.width());
    w.s32(rgba.height());
    w.u16(1);   // planes
    w.u16(32);  // bits per pixel
    w.u32(BI_BITFIELDS);
    w.u32(quint32(pixel_bytes));
    w.s32(PIXELS_PER_METRE);
    w.s32(PIXELS_PER_METRE);
    w.u32(0);           // colours used
    w.u32(0);           // important colours
    w.u32(0x00FF0000);  // red mask
    w.u32(0x0000FF00);  // green mask
    w.u32(0x000000FF);  // blue mask
    w.u32(0xFF000000);  // alpha mask
    w.u32(LCS_SRGB);
    w.zeros(36 + 12);  // colour-space end points and gamma: unused with sRGB

    uchar* out = reinterpret_cast<uchar*>(w.position());
    for (int y = rgba.height() - 1; y >= 0; --y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x, out += 4) {
            out[0] = row[4 * x + 2];
            out[1] = row[4 * x + 1];
            out[2] = row[4 * x + 0];
            out[3] = row[4 * x + 3];
        }
    }
    return bytes;
}

}  // namespace vexlora
