#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include "imaging/decode.h"
#include "imaging/working_image.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

using test::data_path;

struct ConversionCase {
    const char* file;
    int x;
    QColor expected;  // RGBA after loading
};

class DecodeConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(DecodeConversion, ConvertsToStraightRgba) {
    const ConversionCase& c = GetParam();
    const QImage image = decode_image_file(data_path(c.file));
    ASSERT_EQ(image.format(), WORKING_FORMAT);
    EXPECT_EQ(image.pixelColor(c.x, 0).rgba(), c.expected.rgba()) << c.file << " x=" << c.x;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeConversion,
    ::testing::Values(ConversionCase{"palette_transparent.png", 0, QColor(255, 0, 0, 0)},
                      ConversionCase{"palette_transparent.png", 1, QColor(0, 255, 0, 255)},
                      ConversionCase{"rgb_transparent_colour.png", 0, QColor(10, 20, 30, 0)},
                      ConversionCase{"rgb_transparent_colour.png", 1, QColor(200, 100, 50, 255)},
                      ConversionCase{"grey8.png", 1, QColor(200, 200, 200, 255)},
                      ConversionCase{"grey16.png", 0, QColor(0, 0, 0, 255)},
                      ConversionCase{"grey16.png", 1, QColor(128, 128, 128, 255)},
                      ConversionCase{"grey16.png", 2, QColor(255, 255, 255, 255)},
                      ConversionCase{"rgba16.png", 0, QColor(255, 128, 0, 128)}));

// Files written here: the format is found by content, not by the name, and a picture without
// alpha comes out opaque.
TEST(Decode, WrittenFilesByContentWithFullAlphaWhenOpaque) {
    struct Case {
        const char* name;
        const char* format;
        QSize size;
        QColor colour;
    };
    const Case cases[] = {
        {"actually_png.jpg", "png", QSize(3, 2), QColor(1, 2, 3)},
        {"p.bmp", "bmp", QSize(4, 4), QColor(9, 8, 7)},
        {"actually_bmp.png", "bmp", QSize(2, 5), QColor(200, 100, 0)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = test::write_image(
            dir, c.name, test::solid(c.size.width(), c.size.height(), c.colour), c.format);
        const QImage image = decode_image_file(path);
        ASSERT_EQ(image.format(), WORKING_FORMAT) << c.name;
        EXPECT_EQ(image.size(), c.size) << c.name;
        EXPECT_EQ(image.pixelColor(c.size.width() / 2, c.size.height() / 2).rgba(),
                  QColor(c.colour.red(), c.colour.green(), c.colour.blue(), 255).rgba())
            << c.name;
    }
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

TEST(Decode, RefusesBadInputWithAMessage) {
    QTemporaryDir dir;
    const QImage photo =
        test::generated(64, 48, [](int x, int y) { return QColor(x * 4, y * 5, 90); });
    const QByteArray png = encoded(photo, "png");
    const QByteArray jpeg = encoded(photo, "jpeg");
    const std::vector<QString> paths = {
        test::write_bytes(dir, "notes.txt", "just some text, not a picture\n"),
        test::write_bytes(dir, "empty.png", QByteArray()),
        test::write_bytes(dir, "cut.png", png.left(png.size() / 2)),
        test::write_bytes(dir, "cut.jpg", jpeg.left(jpeg.size() / 2)),
        test::write_bytes(dir, "document.pdf", "%PDF-1.4\n1 0 obj << >> endobj\n"),
        dir.path(),
        dir.filePath("missing.png"),
        data_path("huge_claim.png"),
    };
    for (const QString& path : paths) {
        try {
            decode_image_file(path);
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const std::exception& error) {
            EXPECT_STRNE(error.what(), "") << path.toStdString();
        }
    }
}

TEST(Decode, HugeClaimNamesTheLimit) {
    try {
        decode_image_file(data_path("huge_claim.png"));
        FAIL();
    } catch (const std::length_error& error) {
        EXPECT_NE(std::string(error.what()).find("1024 MB"), std::string::npos) << error.what();
    }
}

TEST(Decode, AllocationLimitArithmeticDoesNotOverflow) {
    EXPECT_TRUE(fits_allocation_limit(4000, 3000));
    EXPECT_TRUE(fits_allocation_limit(16384, 16384));
    EXPECT_FALSE(fits_allocation_limit(16385, 16384));
    EXPECT_FALSE(fits_allocation_limit(2147483647LL, 2147483647LL));
    EXPECT_FALSE(fits_allocation_limit(0, 10));
}

}  // namespace
}  // namespace vexlora
