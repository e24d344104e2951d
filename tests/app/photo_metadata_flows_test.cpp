// The editor's writers carry the photo's information: the numbered save, Save As and the export
// (not the icon), with the orientation kept until the picture is turned or straightened.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include "support/photo_containers.h"
#include "support/photo_metadata_probe.h"
#include "support/window_fixture.h"
#include "ui/tabs/crop_rotate_tab.h"
#include "ui/tabs/export_tab.h"
#include "ui/tabs/iconify_tab.h"

namespace vexlora {
namespace {

using test::KNOWN_DATE;
using test::KNOWN_MODEL;
using test::read_back;

// Each test starts from photo.jpg built by test::known_photo_jpeg(6) and loaded; the 6 is the
// orientation the writers are expected to keep.
class PhotoMetadataFlows : public ::testing::Test, protected test::WindowFixture {
  protected:
    void SetUp() override {
        const QString path = test::write_bytes(dir, "photo.jpg", test::known_photo_jpeg(6));
        ASSERT_TRUE(window->load_input_image(path));
        prompts->messages.clear();
    }
    static QByteArray bytes_of(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads the written file's photo information back and checks the date, camera model, position
    // and orientation, and that the pixel dimensions match the current edited image, which a
    // resize or turn changes.
    void expect_known(const QString& path, const std::string& orientation) {
        SCOPED_TRACE(path.toStdString());
        const test::ReadBack back = read_back(bytes_of(path));
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_TRUE(back.has_gps());  // the editor keeps everything
        EXPECT_EQ(back["Exif.Image.Orientation"], orientation);
        const QSize size = window->document().edited_image().size();
        EXPECT_EQ(back["Exif.Photo.PixelXDimension"], std::to_string(size.width()));
        EXPECT_EQ(back["Exif.Photo.PixelYDimension"], std::to_string(size.height()));
    }
};

// The numbered save, both exports and Save As carry the information; the icon file reads back
// empty.
TEST_F(PhotoMetadataFlows, EveryWriterButTheIconCarriesIt) {
    window->save_edited_image();
    expect_known(dir.filePath("photo_edited_1.png"), "6");
    for (const char* format : {"PNG", "JPEG"}) {
        tab<ExportTab>().format_combo->setCurrentText(format);
        tab<ExportTab>().export_format();
        expect_known(dir.filePath("photo_exported." + QString(format).toLower()), "6");
    }
    // Scripts the answer of the Save As dialog, so save_edited_image_as writes copy.jpg without a
    // real dialog.
    prompts->save_answers = {dir.filePath("copy.jpg")};
    window->save_edited_image_as();
    expect_known(dir.filePath("copy.jpg"), "6");
    tab<IconifyTab>().iconify_combo->setCurrentText("32x32");
    tab<IconifyTab>().generate_icon();
    EXPECT_TRUE(read_back(bytes_of(dir.filePath("photo_icon.ico"))).is_empty());
}

TEST_F(PhotoMetadataFlows, ATurnOrAStraightenWritesOrientationOne) {
    // A quarter turn bakes the turn into the pixels, so the written orientation becomes 1.
    tab<CropRotateTab>().rotate_right();
    window->save_edited_image();
    expect_known(dir.filePath("photo_edited_1.png"), "1");

    // Reloading brings back the original with orientation 6, so the straighten is tested on its
    // own; the save gets number 2 because photo_edited_1.png exists.
    ASSERT_TRUE(window->load_input_image(dir.filePath("photo.jpg")));
    CropRotateTab& crop_rotate = tab<CropRotateTab>();
    crop_rotate.straighten_slider->setValue(30);
    crop_rotate.apply_straighten();
    window->save_edited_image();
    expect_known(dir.filePath("photo_edited_2.png"), "1");
}

// HEIC, AVIF, JPEG XL, WebP, TIFF, PNG and JPEG photos keep their date taken, camera and
// position through Save As to JPEG, PNG and WebP, as through the batch tool.
TEST_F(PhotoMetadataFlows, SaveAsCarriesEveryContainersInformation) {
    for (const test::PhotoContainer& container : test::known_photo_containers()) {
        const QString input =
            test::write_bytes(dir, QStringLiteral("in.") + container.extension, container.bytes);
        ASSERT_TRUE(window->load_input_image(input)) << container.name.toStdString();
        for (const QString output : {"copy.jpg", "copy.png", "copy.webp"}) {
            SCOPED_TRACE((container.name + " to " + output).toStdString());
            // Removes the previous container's output, since Save As over an existing file would
            // ask a replace question that has no scripted answer.
            QFile::remove(dir.filePath(output));
            prompts->save_answers = {dir.filePath(output)};
            window->save_edited_image_as();
            const test::ReadBack back = read_back(bytes_of(dir.filePath(output)));
            EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
            EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
            EXPECT_EQ(back["Xmp.dc.creator"], test::KNOWN_CREATOR);
            EXPECT_TRUE(back.has_gps());
            // The Xmp.video.MimeType entry is expected to read back as nothing for these still
            // pictures.
            EXPECT_FALSE(back["Xmp.video.MimeType"]);
        }
    }
}

}  // namespace
}  // namespace vexlora
