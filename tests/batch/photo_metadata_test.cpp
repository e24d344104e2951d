// vexlora-batch writes the input's photo information into each output that has a place for it,
// corrected for the steps; --strip-metadata writes none and --strip-location drops only the GPS.
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QDir>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "imaging/codecs/photo_metadata.h"
#include "imaging/codecs/png.h"
#include "support/fixtures.h"
#include "support/photo_metadata_probe.h"

namespace vexlora {
namespace {

using test::KNOWN_DATE;
using test::KNOWN_MODEL;
using test::read_back;
using test::run_batch;

// Each test gets a fresh temporary folder whose photo.jpg is the known photo with orientation 6,
// so every output can be checked against the same known fields.
class BatchPhotoMetadata : public ::testing::Test {
  protected:
    void SetUp() override {
        in = test::write_bytes(dir, "photo.jpg", test::known_photo_jpeg(6));  // 40 × 20
    }
    // Runs the tool on the single input with the options first and the steps after the output,
    // checks that it succeeded silently, and returns the output's bytes for reading back.
    QByteArray run(const QStringList& options, const QString& output,
                   const QStringList& steps = {}) {
        const QString out = dir.filePath(output);
        // The old output is removed first because an existing name is replaced only with
        // --overwrite, which would fail the run.
        QFile::remove(out);
        const test::BatchRun result = run_batch(QStringList(options) << in << out << steps);
        EXPECT_EQ(result.exit_code, 0) << result.errors.toStdString();
        EXPECT_EQ(result.errors, QString());
        return test::read_all(out);
    }
    QTemporaryDir dir;
    QString in;
};

// Orientation 6 survives only steps that leave the geometry alone, such as resize, which halves 40
// × 20 to 20 × 10. A rotation, flip, crop, straighten or auto-orient resets it to 1. In the
// rotate=90 and auto-orient cases the stored size becomes 20 × 40.
TEST_F(BatchPhotoMetadata, OutputsCarryItCorrectedForTheSteps) {
    const struct {
        QString output;
        QStringList steps;
        std::string orientation;
        std::string width;
        std::string height;
    } cases[] = {
        {"same.jpg", {}, "6", "40", "20"},
        {"same.png", {}, "6", "40", "20"},
        {"resized.jpg", {"resize=20x10"}, "6", "20", "10"},
        {"turned.jpg", {"rotate=90"}, "1", "20", "40"},
        {"flipped.png", {"flip=horizontal"}, "1", "40", "20"},
        {"cropped.jpg", {"crop=10x8+2+2"}, "1", "10", "8"},
        {"straightened.jpg", {"straighten=3"}, "1", "", ""},
        {"upright.jpg", {"auto-orient"}, "1", "20", "40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString() + " " + c.steps.join(' ').toStdString());
        const test::ReadBack back = read_back(run({}, c.output, c.steps));
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_TRUE(back.has_gps());
        // No output carries a thumbnail, whatever the steps.
        EXPECT_FALSE(back.has_thumbnail);
        EXPECT_EQ(back["Exif.Image.Orientation"], c.orientation);
        // An empty width, as in the straighten case, leaves the output size unchecked, so only the
        // orientation is compared.
        if (!c.width.empty()) {
            EXPECT_EQ(back["Exif.Photo.PixelXDimension"], c.width);
            EXPECT_EQ(back["Exif.Photo.PixelYDimension"], c.height);
        }
    }
}

TEST_F(BatchPhotoMetadata, StripLocationRemovesTheGpsAndKeepsTheDate) {
    // JPEG and PNG outputs are both checked, since they store the fields in different places.
    for (const QString& output : {QStringLiteral("a.jpg"), QStringLiteral("a.png")}) {
        SCOPED_TRACE(output.toStdString());
        const test::ReadBack back = read_back(run({"--strip-location"}, output));
        EXPECT_FALSE(back.has_gps());
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_EQ(back["Xmp.dc.creator"], test::KNOWN_CREATOR);
    }
}

// An icon has no place for photo information, so it must come out as empty as the stripped
// outputs.
TEST_F(BatchPhotoMetadata, StripMetadataAndFormatsWithoutAPlaceWriteNone) {
    const struct {
        QStringList options;
        QString output;
    } cases[] = {
        {{"--strip-metadata"}, "a.jpg"},
        {{"--strip-metadata", "--strip-location"}, "b.png"},
        {{"--format", "ico", "--icon-size", "16"}, "c.ico"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const test::ReadBack back = read_back(run(c.options, c.output));
        // gtest builds this message only when the check fails, so begin() then names a field that
        // was left behind.
        EXPECT_TRUE(back.is_empty()) << back.fields.begin()->first;
    }
}

// With --format jpeg the folder form names the output photo.jpeg. rotate=180 resets the
// orientation to 1 there too.
TEST_F(BatchPhotoMetadata, TheFolderFormCarriesItToo) {
    const QString out_dir = dir.filePath("out");
    const test::BatchRun result = run_batch(
        {"--strip-location", "--out-dir", out_dir, "--step", "rotate=180", "--format", "jpeg", in});
    ASSERT_EQ(result.exit_code, 0) << result.errors.toStdString();
    const test::ReadBack back = read_back(test::read_all(QDir(out_dir).filePath("photo.jpeg")));
    EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
    EXPECT_EQ(back["Exif.Image.Orientation"], "1");
    EXPECT_FALSE(back.has_gps());
}

// A PNG as a converter makes it from a phone photo, and a JPEG with a comment of its own: what
// the options leave out is written nowhere, comments included; without them the PNG's field
// entries land in XMP, not in comments.
TEST_F(BatchPhotoMetadata, TextEntriesAndCommentsFollowTheOptions) {
    // The known photo's EXIF is turned into the text entries a converter puts in a PNG, GPS
    // included.
    const QByteArray exif = read_photo_metadata(test::known_photo_jpeg()).exif;
    const QString png =
        test::write_bytes(dir, "converted.png",
                          test::png_with_texts(encode_png(test::noisy_picture(16, 12)),
                                               test::converter_text_entries(exif)));
    const QByteArray jpeg_bytes = test::known_photo_jpeg();
    // A COM segment is inserted right after the two-byte start marker. Its length 0x000D counts
    // the two length bytes plus the 11 text bytes, making 15 bytes in all.
    const QString commented = test::write_bytes(
        dir, "commented.jpg",
        jpeg_bytes.left(2) + QByteArray("\xFF\xFE\x00\x0Dnear 48.85N", 15) + jpeg_bytes.mid(2));
    const struct {
        QString input;
        QStringList options;
        QString output;
        QStringList steps;
        bool metadata_kept;
    } cases[] = {
        {png, {"--strip-metadata"}, "a.jpg", {}, false},
        {png, {"--strip-metadata"}, "b.jpg", {"auto-orient", "brightness=1.1"}, false},
        {png, {"--strip-location"}, "c.jpg", {}, true},
        {png, {"--strip-location"}, "d.webp", {}, true},
        {png, {"--strip-location"}, "e.png", {}, true},
        {commented, {"--strip-metadata"}, "f.jpg", {}, false},
        {commented, {"--strip-location"}, "g.jpg", {"contrast=1.2"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.options + QStringList{c.output} + c.steps).join(' ').toStdString());
        in = c.input;
        const QByteArray file = run(c.options, c.output, c.steps);
        // Only JPEG outputs can hold a comment segment, and none may survive in any case.
        if (c.output.endsWith(".jpg")) {
            EXPECT_FALSE(test::has_jpeg_comment(file));
        }
        // The raw bytes are searched as well, so a location cannot hide in a block that read_back
        // does not parse.
        for (const char* location : {"48/1", "48.85", "52/1", "GPS"}) {
            EXPECT_FALSE(file.contains(location)) << location;
        }
        const test::ReadBack back = read_back(file);
        EXPECT_FALSE(back.has_gps());
        // A case either keeps everything but the GPS or keeps nothing at all.
        EXPECT_EQ(back.is_empty(), !c.metadata_kept);
        if (c.metadata_kept) {
            EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        }
    }
    in = png;
    // With no options, the PNG's text entries come through as XMP, creator and GPS included.
    const test::ReadBack kept = read_back(run({}, "h.jpg"));
    EXPECT_EQ(kept["Xmp.dc.creator"], test::CONVERTER_AUTHOR);
    EXPECT_TRUE(kept.has_gps());
}

}  // namespace
}  // namespace vexlora
