#include <gtest/gtest.h>

#include <QDir>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/jpeg.h"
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
}

TEST(ExportBytes, EachFormatReadsBack) {
    const QImage image = test::solid(6, 4, QColor(10, 120, 240, 100));
    EXPECT_EQ(test::file_kind(export_bytes(image, ExportFormat::Png)), "png");
    EXPECT_EQ(test::file_kind(export_bytes(image, ExportFormat::Jpeg)), "jpeg");
    EXPECT_EQ(test::file_kind(export_bytes(image, ExportFormat::Bmp)), "bmp");
    EXPECT_EQ(decode_image_bytes(export_bytes(image, ExportFormat::Png)), image);
    EXPECT_EQ(decode_image_bytes(export_bytes(image, ExportFormat::Bmp)), image);
    EXPECT_EQ(export_bytes(image, ExportFormat::Jpeg), encode_jpeg(image));
    EXPECT_EQ(
        QImage::fromData(export_bytes(image, ExportFormat::Jpeg), "jpeg").pixelColor(2, 2).alpha(),
        255);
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
