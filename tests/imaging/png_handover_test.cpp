// The hand-over PNG: valid for other readers, and our reader agrees with Qt's on Qt's own files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/png_handover.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

// 200 × 100: the 80,100 bytes of rows cross a stored block's 65,535-byte boundary mid-row.
QImage varied(int width = 200, int height = 100) {
    // Alpha runs through 0 to 255 as well, so fully transparent pixels must come back with their
    // colour channels intact.
    return test::generated(width, height, [](int x, int y) {
        return QColor((x * 7 + y) % 256, (y * 13) % 256, (x * y) % 256, (x + 3 * y) % 256);
    });
}

// Encodes with Qt's own PNG writer into memory; a failed write is recorded as a test failure, but
// the bytes are still returned.
QByteArray qt_png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

TEST(PngHandover, WrittenPngReadsBackExactlyInQtAndInOurReader) {
    for (const QImage& image : {varied(), varied(1, 1), varied(37, 3)}) {
        const QByteArray bytes = encode_png_handover(image);
        // Both the general decoder and the handover reader must return exactly the source picture.
        EXPECT_EQ(decode_image_bytes(bytes), image);
        EXPECT_EQ(decode_png_handover(bytes), image);
    }
}

TEST(PngHandover, ReadsQtsFilteredRgbaAndRgbFiles) {
    const QImage image = varied();
    EXPECT_EQ(decode_png_handover(encode_png(image)), image);
    EXPECT_EQ(decode_png_handover(encode_png(image)), image);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // An RGB file has no alpha, so the result is compared with the general decoder's rather than
    // with `rgb`.
    EXPECT_EQ(decode_png_handover(qt_png(rgb)), decode_image_bytes(qt_png(rgb)));
}

TEST(PngHandover, OtherFormsGoThroughTheGeneralDecoder) {
    const QImage indexed = varied(16, 8).convertToFormat(QImage::Format_Indexed8);
    // Neither side is compared with the source, since an indexed conversion can change colours.
    EXPECT_EQ(decode_png_handover(qt_png(indexed)), decode_image_bytes(qt_png(indexed)));
}

TEST(PngHandover, DamagedDataIsAnError) {
    const QByteArray bytes = encode_png_handover(varied());
    EXPECT_THROW(decode_png_handover(bytes.left(bytes.size() / 2)), std::runtime_error);
    QByteArray corrupt = bytes;
    // 8 signature bytes, the 25-byte IHDR chunk and IDAT's 8 length and type bytes, then 1 more,
    // reach the header's second byte.
    corrupt[8 + 25 + 8 + 1] = 'x';  // the zlib header inside IDAT
    EXPECT_THROW(decode_png_handover(corrupt), std::runtime_error);
    EXPECT_THROW(decode_png_handover(QByteArray("not a picture")), std::runtime_error);
}

}  // namespace
}  // namespace vexlora
