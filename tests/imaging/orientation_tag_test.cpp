// The orientation tag read at load: reported beside the picture, never applied to it.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/png.h"
#include "imaging/orientation.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

// Flat 8 × 8 blocks of different colours, so the JPEG's loss stays small and the layout shows.
QImage blocks() {
    return test::generated(24, 16, [](int x, int y) {
        return QColor(60 * (x / 8) + 40, 120 * (y / 8) + 60, 90, 255);
    });
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image.convertToFormat(QImage::Format_RGB32)));
    return bytes;
}

QByteArray jpeg_with_orientation(int tag, bool big_endian = true) {
    return test::jpeg_with_orientation(blocks(), tag, big_endian);
}

// What Qt's reader makes of the same bytes when it applies the tag itself.
QImage qt_upright(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(WORKING_FORMAT);
}

TEST(OrientationTag, EveryJpegTagIsReportedAndTheStoredPixelsKept) {
    for (const bool big_endian : {true, false}) {
        for (int tag = 1; tag <= 8; ++tag) {
            SCOPED_TRACE(tag);
            const QByteArray bytes = jpeg_with_orientation(tag, big_endian);
            const Picture decoded = decode_picture_bytes(bytes);
            EXPECT_EQ(decoded.source().orientation, tag);
            EXPECT_EQ(decoded.pixels().size(), QSize(24, 16));  // as stored, not turned
            EXPECT_EQ(decoded.pixels(), decode_image_bytes(bytes));
            // Applying the tag ourselves gives what Qt's own reader shows upright.
            EXPECT_EQ(apply_orientation(decoded.pixels(), tag), qt_upright(bytes));
        }
    }
}

TEST(OrientationTag, TiffTagIsReported) {
    if (!QImageWriter::supportedImageFormats().contains("tiff")) {
        GTEST_SKIP() << "no TIFF plugin";
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(blocks()));
    const Picture decoded = decode_picture_bytes(bytes);
    EXPECT_EQ(decoded.source().orientation, 6);
    EXPECT_EQ(decoded.pixels().size(), QSize(24, 16));
}

TEST(OrientationTag, PicturesWithoutATagAreUpright) {
    QTemporaryDir dir;
    const QString png = test::write_image(dir, QStringLiteral("plain.png"), blocks());
    EXPECT_EQ(decode_picture_file(png).source().orientation, 1);
    EXPECT_EQ(decode_picture_bytes(encoded(blocks(), "jpeg")).source().orientation, 1);
    EXPECT_EQ(decode_picture_bytes(encoded(blocks(), "bmp")).source().orientation, 1);
    const QString jpeg =
        test::write_bytes(dir, QStringLiteral("turned.jpg"), jpeg_with_orientation(6));
    EXPECT_EQ(decode_picture_file(jpeg).source().orientation, 6);
}

}  // namespace
}  // namespace vexlora
