// Every container's photo information reaches vexlora-batch's outputs: HEIC, AVIF, JPEG XL,
// WebP, TIFF, PNG and JPEG inputs keep their date taken, camera and position in JPEG, PNG and
// WebP outputs, and --strip-location leaves no position in their EXIF or XMP.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "batch/batch_runner.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/webp.h"
#include "imaging/orientation.h"
#include "imaging/working_image.h"
#include "support/fixtures.h"
#include "support/photo_containers.h"
#include "support/photo_metadata_probe.h"

namespace vexlora {
namespace {

using test::KNOWN_DATE;
using test::KNOWN_MODEL;
using test::read_back;

TEST(BatchContainerMetadata, EveryContainersInformationReachesEveryOutput) {
    QTemporaryDir dir;
    const std::vector<test::PhotoContainer> containers = test::known_photo_containers();
    ASSERT_GE(containers.size(), 5u);  // JPEG, PNG, AVIF and both JPEG XL ones at the least
    for (const test::PhotoContainer& container : containers) {
        const QString input =
            test::write_bytes(dir, QStringLiteral("in.") + container.extension, container.bytes);
        for (const QString output : {"out.jpg", "out.png", "out.webp"}) {
            for (const bool strip_location : {false, true}) {
                SCOPED_TRACE((container.name + " to " + output +
                              (strip_location ? " without the location" : ""))
                                 .toStdString());
                const QString out = dir.filePath(output);
                QFile::remove(out);
                QStringList arguments;
                if (strip_location) {
                    arguments << QStringLiteral("--strip-location");
                }
                arguments << input << out << QStringLiteral("brightness=1.1");
                const test::BatchRun run = test::run_batch(arguments);
                ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
                const test::ReadBack back = read_back(test::read_all(out));
                EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
                EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
                EXPECT_EQ(back["Xmp.dc.creator"], test::KNOWN_CREATOR);
                EXPECT_EQ(back.has_gps(), !strip_location);
                // What exiv2 would make up for a HEIF it took for a video never reaches it.
                EXPECT_FALSE(back["Xmp.video.MimeType"]);
                EXPECT_FALSE(back["Xmp.video.FileName"]);
            }
        }
    }
}

// A PNG's eXIf, a WebP's EXIF chunk or a PNG's XMP alone records its orientation as a JPEG's
// APP1 does: a copy keeps the tag over the stored pixels, auto-orient applies it.
TEST(BatchContainerMetadata, TheOrientationTagOfEveryContainerIsKeptAndApplied) {
    QTemporaryDir dir;
    const QImage stored = test::noisy_picture(12, 8).convertToFormat(QImage::Format_RGB888);
    const PhotoMetadata known = read_photo_metadata(test::known_photo_jpeg(6));
    const PhotoMetadata xmp_only{{}, known.xmp, {}};
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"PNG eXIf", with_photo_metadata(encode_png(stored), known, {stored.size(), 6})},
        {"PNG XMP alone", with_photo_metadata(encode_png(stored), xmp_only, {stored.size(), 6})},
        {"WebP EXIF",
         with_photo_metadata(encode_webp_at_quality(stored, 100), known, {stored.size(), 6})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString input = test::write_bytes(dir, QStringLiteral("in.pic"), c.bytes);
        const QString copy = dir.filePath(QStringLiteral("copy.png"));
        const QString upright = dir.filePath(QStringLiteral("upright.png"));
        QFile::remove(copy);
        QFile::remove(upright);
        ASSERT_EQ(test::run_batch({input, copy}).exit_code, 0);
        ASSERT_EQ(test::run_batch({input, upright, QStringLiteral("auto-orient")}).exit_code, 0);
        const test::ReadBack kept = read_back(test::read_all(copy));
        EXPECT_EQ(
            kept["Exif.Image.Orientation"].value_or(kept["Xmp.tiff.Orientation"].value_or("")),
            "6");
        EXPECT_EQ(decode_image_file(copy), to_working_image(stored));
        EXPECT_EQ(decode_image_file(upright), apply_orientation(to_working_image(stored), 6));
        EXPECT_EQ(read_back(test::read_all(upright))["Xmp.tiff.Orientation"], "1");
    }
}

}  // namespace
}  // namespace vexlora
