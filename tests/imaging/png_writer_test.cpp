// The PNG files we write are read back by Qt's decoder and by libpng itself, which checks every
// chunk's CRC and the zlib stream's Adler-32: pictures large enough to be deflated in several
// stripes on several cores come back as one ordinary stream, pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <QImage>
#include <random>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/png.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Noise over a gradient, with a flat band and a transparent corner, so that literals, long
// matches and runs all meet the stripe boundaries.
QImage photo_like(int width, int height) {
    QImage image = allocate_working_image(width, height);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(0, 15);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        const bool flat = y % 700 < 90;
        for (int x = 0; x < width; ++x) {
            uchar* pixel = row + 4 * x;
            pixel[0] = uchar(flat ? 200 : (x / 16 + noise(random)) & 0xff);
            pixel[1] = uchar(flat ? 30 : (y / 12 + noise(random)) & 0xff);
            pixel[2] = uchar(flat ? 90 : ((x + y) / 20) & 0xff);
            pixel[3] = uchar(x < width / 8 && y < height / 8 ? x % 256 : 255);
        }
    }
    return image;
}

QImage read_with_libpng(const QByteArray& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size()))) {
        ADD_FAILURE() << "libpng: " << png.message;
        return {};
    }
    png.format = PNG_FORMAT_RGBA;
    QImage image(int(png.width), int(png.height), QImage::Format_RGBA8888);
    if (!png_image_finish_read(&png, nullptr, image.bits(), int(image.bytesPerLine()), nullptr)) {
        ADD_FAILURE() << "libpng: " << png.message;
        png_image_free(&png);
        return {};
    }
    return image;
}

TEST(PngWriter, EveryReaderGetsThePixelsBackFromOneStreamOfStripes) {
    // One stripe; two; the most stripes (a 12-megapixel photo has that many too).
    for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(1500, 1500), QSize(3000, 2900)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const QImage image = photo_like(size.width(), size.height());
        const QByteArray bytes = encode_png(image);
        EXPECT_EQ(decode_image_bytes(bytes), image);
        EXPECT_EQ(read_with_libpng(bytes), image);
        EXPECT_EQ(encode_png(image), bytes) << "the same picture gives the same file";
    }
}

TEST(PngWriter, AFlatPictureStaysSmall) {
    // Runs must still compress across the stripes (a screenshot, a filled background).
    QImage filled = allocate_working_image(3000, 2000);
    filled.fill(QColor(10, 200, 30));
    const QByteArray bytes = encode_png(filled);
    EXPECT_LT(bytes.size(), 200 * 1024);
    EXPECT_EQ(read_with_libpng(bytes), filled);
}

}  // namespace
}  // namespace vexlora
