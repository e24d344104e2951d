#include <gtest/gtest.h>

#include <QDir>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/file_formats.h"
#include "support/file_signatures.h"
#include "support/fixtures.h"
#include "tools/export.h"

namespace vexlora {
namespace {

TEST(ExportNames, BesideTheSourceFromItsStem) {
    const QString source = QDir::cleanPath("/pictures/holiday.photo.jpg");
    EXPECT_EQ(export_path(source, ExportFormat::Png), "/pictures/holiday.photo_exported.png");
    EXPECT_EQ(export_path(source, ExportFormat::Jpeg), "/pictures/holiday.photo_exported.jpeg");
    EXPECT_EQ(export_path(source, ExportFormat::Bmp), "/pictures/holiday.photo_exported.bmp");
    EXPECT_EQ(icon_path(source), "/pictures/holiday.photo_icon.ico");
    EXPECT_EQ(export_format_items(), QStringList({"PNG", "JPEG", "BMP"}));
    // WebP is written by Save As and the batch tool only: the export list and the open dialogs'
    // filter keep their three formats.
    EXPECT_FALSE(export_format_named("WebP").has_value());
    EXPECT_EQ(image_file_filter(), "Images (*.png *.jpg *.jpeg *.bmp)");
    EXPECT_EQ(save_file_filter(), "Images (*.png *.jpg *.jpeg *.bmp *.webp)");
}

// Every format's file is of its kind, decodes to the picture's size, and keeps the alpha exactly
// where the format says it does (the others write the colours with alpha dropped).
TEST(ExportBytes, EachFormatReadsBack) {
    const QImage image = test::solid(6, 4, QColor(10, 120, 240, 100));
    for (const FileFormat& format : file_formats()) {
        SCOPED_TRACE(format.name);
        const QByteArray bytes = export_bytes(image, format.format);
        EXPECT_EQ(test::file_kind(bytes), format.lower_name().toStdString());
        const QImage decoded = decode_image_bytes(bytes);
        ASSERT_EQ(decoded.size(), image.size());
        if (format.keeps_alpha) {
            EXPECT_EQ(decoded, image);
        } else {
            const QColor pixel = decoded.pixelColor(2, 2);
            EXPECT_EQ(pixel.alpha(), 255);
            EXPECT_NEAR(pixel.red(), 10, 4);
            EXPECT_NEAR(pixel.green(), 120, 4);
            EXPECT_NEAR(pixel.blue(), 240, 4);
        }
    }
}

// The JPEG is baseline at quality 75: libjpeg scales its standard luminance table by
// 200 - 2 * 75 = 50 %, so the first entries in zig-zag order (16, 11, 12, 14) become 8, 6, 6, 7.
TEST(ExportBytes, JpegIsBaselineAtQuality75) {
    const QByteArray bytes =
        export_bytes(test::solid(6, 4, QColor(10, 120, 240)), ExportFormat::Jpeg);
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_TRUE(bytes.endsWith("\xFF\xD9"));
    const qsizetype tables = bytes.indexOf("\xFF\xDB");
    ASSERT_GE(tables, 0);
    ASSERT_GT(bytes.size(), tables + 9);
    EXPECT_EQ(quint8(bytes[tables + 4]), 0x00);  // 8-bit entries, table 0
    EXPECT_EQ(bytes.mid(tables + 5, 4), QByteArray("\x08\x06\x06\x07", 4));
    const qsizetype frame = bytes.indexOf("\xFF\xC0");  // baseline frame
    ASSERT_GE(frame, 0);
    ASSERT_GT(bytes.size(), frame + 10);
    EXPECT_EQ(bytes.mid(frame + 4, 6), QByteArray("\x08\x00\x04\x00\x06\x03", 6))
        << "8 bits, 4 rows, 6 columns, 3 components";
}

TEST(IconSizes, TheListAndItsReading) {
    EXPECT_EQ(icon_size_items(), QStringList({"Select Icon Size", "16x16", "24x24", "32x32",
                                              "48x48", "64x64", "128x128", "256x256", "512x512"}));
    EXPECT_EQ(icon_size_of_item("16x16"), 16);
    EXPECT_EQ(icon_size_of_item("512X512"), 512);
    EXPECT_FALSE(icon_size_of_item("Select Icon Size"));
    EXPECT_FALSE(icon_size_of_item("16x32"));
    EXPECT_TRUE(is_listed_icon_size(24));
    EXPECT_FALSE(is_listed_icon_size(20));
}

TEST(IconBytes, StretchedToTheSquareSize) {
    const QImage wide = test::solid(30, 10, QColor(0, 200, 0, 255));
    const QByteArray ico = icon_bytes(wide, 48);
    EXPECT_EQ(test::file_kind(ico), "ico");
    const QImage inside = decode_image_bytes(ico.mid(22));
    EXPECT_EQ(inside.size(), QSize(48, 48));
    EXPECT_EQ(test::pixel(inside, 47, 47), QColor(0, 200, 0, 255));
    EXPECT_THROW(icon_bytes(wide, 20), std::invalid_argument);
}

}  // namespace
}  // namespace vexlora
