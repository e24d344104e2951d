/*
 * Checks the file encoders for PNG, BMP, JPEG, ICO and WebP, with their quality variants, by
 * inspecting the bytes they produce. Output is identified by its signature through
 * test::file_kind, header fields are read at fixed little-endian offsets with field, and pictures
 * are read back through QImageReader or decode_image_bytes. Lossless output must equal the source
 * exactly; lossy output must stay opaque and within a channel tolerance of it, while each encoder
 * that limits picture sides must refuse the first size past its limit with a message naming the
 * format.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/ico.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/webp.h"
#include "support/file_signatures.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

using test::generated;
using test::pixel;

// Every pixel different, with alpha from opaque to fully transparent.
QImage sample(int width = 9, int height = 5) {
    // Pixel (8, 4), for example, is (200, 200, 159, 40); pixel (0, 0) has alpha 0.
    return generated(width, height, [](int x, int y) {
        return QColor((x * 25) % 256, (y * 50) % 256, (255 + x * 20) % 256, (x * 7 + y * 60) % 256);
    });
}

// The format is detected from the content, compared with the expected name, and the picture
// converted to RGBA8888 for comparison.
QImage read_back(const QByteArray& bytes, const char* expected_format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray(expected_format));
    return reader.read().convertToFormat(QImage::Format_RGBA8888);
}

template <typename T>
T field(const QByteArray& bytes, int offset) {
    // Reads a little-endian value of type T at a byte offset into the file.
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// The PNG is checked by signature, by Qt's reader and by the project's own decoder.
TEST(FileEncoders, PngKeepsEveryChannel) {
    const QImage image = sample(301, 7);
    EXPECT_EQ(test::file_kind(encode_png(image)), "png");
    const QImage back = read_back(encode_png(image), "png");
    EXPECT_EQ(back, image);
    EXPECT_EQ(decode_image_bytes(encode_png(image)), image);
}

TEST(FileEncoders, BmpIs32BitWithAlphaInAV4Header) {
    const QImage image = sample();
    const QByteArray bmp = encode_bmp(image);
    // 14-byte file header, 108-byte V4 header and 9 × 5 pixels of 4 bytes each: 302 bytes.
    ASSERT_EQ(bmp.size(), 14 + 108 + 9 * 5 * 4);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(field<quint32>(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(field<quint32>(bmp, 10), 122u);  // pixel data offset
    EXPECT_EQ(field<quint32>(bmp, 14), 108u);  // BITMAPV4HEADER
    EXPECT_EQ(field<qint32>(bmp, 18), 9);
    // A positive height stores the rows from the bottom up.
    EXPECT_EQ(field<qint32>(bmp, 22), 5);    // bottom-up
    EXPECT_EQ(field<quint16>(bmp, 28), 32);  // bits per pixel
    EXPECT_EQ(field<quint32>(bmp, 30), 3u);  // BI_BITFIELDS
    // The colour masks start at 54, right after the first 40 header bytes: red at 54, alpha at 66.
    EXPECT_EQ(field<quint32>(bmp, 54), 0x00FF0000u);
    EXPECT_EQ(field<quint32>(bmp, 66), 0xFF000000u);  // alpha mask
    EXPECT_EQ(read_back(bmp, "bmp"), image);
}

TEST(FileEncoders, JpegDropsAlphaWithoutCompositing) {
    // Every pixel is fully transparent, so keeping its colour shows that alpha was dropped without
    // blending onto a background.
    const QImage image = generated(16, 16, [](int, int) { return QColor(200, 40, 90, 0); });
    const QByteArray jpeg = encode_jpeg(image);
    EXPECT_EQ(jpeg.left(2), QByteArray("\xFF\xD8"));
    EXPECT_TRUE(jpeg.contains(QByteArray("\xFF\xC0", 2)));   // baseline frame
    EXPECT_FALSE(jpeg.contains(QByteArray("\xFF\xC2", 2)));  // never progressive
    const QImage back = read_back(jpeg, "jpeg");
    const QColor c = pixel(back, 8, 8);
    EXPECT_EQ(c.alpha(), 255);
    // Lossy coding is allowed a difference of up to 4 per channel.
    EXPECT_NEAR(c.red(), 200, 4);
    EXPECT_NEAR(c.green(), 40, 4);
    EXPECT_NEAR(c.blue(), 90, 4);
}

TEST(FileEncoders, IcoHasOneEntryWithPngDataAtFullSize) {
    // 256 and 512 cover both the largest side the directory can hold and one it must write as 0.
    for (const int size : {16, 256, 512}) {
        const QImage image = sample(size, size);
        const QByteArray ico = encode_ico(image);
        EXPECT_EQ(test::file_kind(ico), "ico");
        // Header: reserved 0, type 1, one entry; then the single 16-byte record starting at offset
        // 6.
        EXPECT_EQ(field<quint16>(ico, 0), 0);
        EXPECT_EQ(field<quint16>(ico, 2), 1);  // icon
        EXPECT_EQ(field<quint16>(ico, 4), 1);  // one image
        EXPECT_EQ(uchar(ico[6]), size >= 256 ? 0 : size);
        EXPECT_EQ(uchar(ico[7]), size >= 256 ? 0 : size);
        EXPECT_EQ(field<quint16>(ico, 10), 1);
        EXPECT_EQ(field<quint16>(ico, 12), 32);
        // The data fills the file from offset 22 = 6 + 16 to the end.
        EXPECT_EQ(field<quint32>(ico, 14), quint32(ico.size() - 22));
        EXPECT_EQ(field<quint32>(ico, 18), 22u);
        const QImage png = decode_image_bytes(ico.mid(22));
        EXPECT_EQ(png, image) << size;
    }
}

TEST(FileEncoders, JpegRefusesSidesBeyondItsFormatWithAClearMessage) {
    // 65500 is the largest side accepted; 65501 in either direction must be refused.
    for (const QSize size : {QSize(65501, 1), QSize(1, 65501)}) {
        try {
            encode_jpeg(test::solid(size.width(), size.height(), Qt::red));
            ADD_FAILURE() << size.width() << "x" << size.height() << " accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("JPEG cannot hold"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_NO_THROW(encode_jpeg(test::solid(65500, 1, Qt::red)));
}

// A smooth photo-like picture with some texture, opaque: what lossy coding is for.
QImage opaque_photo(int width = 96, int height = 64) {
    // texture varies by up to ±20, and qBound keeps each channel within 0–255; pixel (0, 0) is
    // (60, 40, 150).
    return generated(width, height, [](int x, int y) {
        const int texture = int(20 * std::sin(x * 0.9) * std::cos(y * 0.7));
        return QColor(qBound(0, 60 + x * 2 + texture, 255), qBound(0, 40 + y * 3 - texture, 255),
                      qBound(0, 150 + texture, 255));
    });
}

// Largest absolute difference over all four channels of every pixel; both pictures must be the
// same size.
int largest_channel_difference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = pixel(a, x, y);
            const QColor q = pixel(b, x, y);
            largest =
                std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    }
    return largest;
}

bool is_opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (pixel(image, x, y).alpha() != 255) {
                return false;
            }
        }
    }
    return true;
}

TEST(FileEncoders, WebpIsLosslessForTransparencyOrWhenAskedElseLossy) {
    // One pixel just short of opaque is transparency too; fully transparent pixels keep their
    // colours.
    QImage almost_opaque = opaque_photo();
    almost_opaque.setPixelColor(5, 7, QColor(10, 20, 30, 254));
    struct Case {
        const char* name;
        QImage image;
        QByteArray bytes;
        bool lossless;
    };
    // Any alpha below 255 selects lossless coding; an opaque picture is lossy unless given
    // WEBP_LOSSLESS_QUALITY, while transparency stays lossless even at quality 30.
    const Case cases[] = {
        {"transparency", sample(301, 7), encode_webp(sample(301, 7)), true},
        {"one alpha of 254", almost_opaque, encode_webp(almost_opaque), true},
        {"opaque", opaque_photo(), encode_webp(opaque_photo()), false},
        {"opaque at quality 100", opaque_photo(),
         encode_webp_at_quality(opaque_photo(), WEBP_LOSSLESS_QUALITY), true},
        {"transparency at quality 30", sample(), encode_webp_at_quality(sample(), 30), true},
        {"opaque at quality 30", opaque_photo(), encode_webp_at_quality(opaque_photo(), 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::file_kind(c.bytes), "webp");
        // "VP8L" is the WebP lossless chunk and "VP8 " the lossy one.
        EXPECT_EQ(test::webp_first_chunk(c.bytes),
                  c.lossless ? QByteArray("VP8L") : QByteArray("VP8 "));
        const QImage back = decode_image_bytes(c.bytes);
        ASSERT_EQ(back.size(), c.image.size());
        if (c.lossless) {
            EXPECT_EQ(back, c.image);
        } else {
            EXPECT_TRUE(is_opaque(back));
            EXPECT_LE(largest_channel_difference(back, c.image), 40);
            // A difference of 0 would mean lossless coding was used.
            EXPECT_GT(largest_channel_difference(back, c.image), 0);  // lossy indeed
        }
    }
}

TEST(FileEncoders, DefaultLossyWebpIsQualityNinety) {
    // Both encodings of the same picture must be byte for byte equal.
    EXPECT_EQ(encode_webp(opaque_photo()), encode_webp_at_quality(opaque_photo(), WEBP_QUALITY));
}

TEST(FileEncoders, AHigherQualityMakesALargerJpegAndLossyWebp) {
    const QImage photo = opaque_photo(160, 120);
    struct Encoder {
        const char* name;
        QByteArray (*encode)(const QImage&, int);
    };
    for (const Encoder& encoder :
         {Encoder{"JPEG", encode_jpeg_at_quality}, Encoder{"WebP", encode_webp_at_quality}}) {
        SCOPED_TRACE(encoder.name);
        qsizetype previous = 0;
        // Each quality step must give a strictly larger file than the one before.
        for (const int quality : {1, 20, 50, 75, 90, 99}) {
            const qsizetype size = encoder.encode(photo, quality).size();
            EXPECT_GT(size, previous) << "quality " << quality;
            previous = size;
        }
    }
    // The default JPEG encoding uses JPEG_QUALITY.
    EXPECT_EQ(encode_jpeg(photo), encode_jpeg_at_quality(photo, JPEG_QUALITY));
}

TEST(FileEncoders, WebpRefusesSidesBeyondItsFormatWithAClearMessage) {
    // A side of 16384 in either direction is refused, while 16383 encodes and decodes at full
    // width.
    for (const QSize size : {QSize(16384, 1), QSize(1, 16384)}) {
        try {
            encode_webp(test::solid(size.width(), size.height(), Qt::red));
            ADD_FAILURE() << size.width() << "x" << size.height() << " accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("WebP cannot hold"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(decode_image_bytes(encode_webp(test::solid(16383, 1, Qt::red))).width(), 16383);
}

}  // namespace
}  // namespace vexlora
