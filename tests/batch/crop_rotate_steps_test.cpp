// The turning, mirroring, cropping and straightening steps through the real vexlora-batch: the
// pictures they write, the stored orientation tag applied, and the refusals' messages.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include "batch/batch_runner.h"
#include "imaging/codecs/decode.h"
#include "imaging/crop.h"
#include "imaging/crop_geometry.h"
#include "imaging/flip.h"
#include "imaging/orientation.h"
#include "imaging/quarter_turn.h"
#include "imaging/straighten.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

using test::BatchRun;
using test::run_batch;

class CropRotateSteps : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QImage picture = test::noisy_picture(40, 30);  // alpha varies: a cut-out stays one
    QString input = test::write_image(dir, QStringLiteral("in.png"), picture);
    QString output = dir.filePath(QStringLiteral("out.png"));

    BatchRun run(const QString& from, const QStringList& steps) {
        return run_batch(QStringList{from, output} << steps);
    }
};

TEST_F(CropRotateSteps, EachStepWritesItsPicture) {
    const struct {
        QStringList steps;
        QImage expected;
    } cases[] = {
        {{"rotate=90"}, turn_clockwise(picture, QuarterTurn::Clockwise90)},
        {{"rotate=180"}, turn_clockwise(picture, QuarterTurn::Clockwise180)},
        {{"rotate=270"}, turn_clockwise(picture, QuarterTurn::Clockwise270)},
        {{"flip=horizontal"}, flip(picture, FlipAxis::Horizontal)},
        {{"flip=vertical"}, flip(picture, FlipAxis::Vertical)},
        {{"crop=10x5+30+25"}, picture.copy(30, 25, 10, 5)},
        {{"crop= 40 x 30 + 0 + 0"}, picture},
        {{"crop-ratio=1:1"}, picture.copy(5, 0, 30, 30)},
        {{"crop-ratio=16:9"}, crop_pixels(picture, largest_centred_rectangle({40, 30}, {16, 9}))},
        {{"straighten=12.5"}, straighten(picture, 12.5)},
        {{"straighten=-45"}, straighten(picture, -45)},
        {{"auto-orient"}, picture},  // a PNG records no orientation
        {{"rotate=90", "crop=3x3+0+0", "flip=vertical"},
         flip(turn_clockwise(picture, QuarterTurn::Clockwise90).copy(0, 0, 3, 3),
              FlipAxis::Vertical)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.join(' ').toStdString());
        const BatchRun result = run(input, c.steps);
        ASSERT_EQ(result.exit_code, 0) << result.errors.toStdString();
        EXPECT_EQ(decode_image_file(output), c.expected);
    }
}

// A picture recorded turned: auto-orient applies its tag, and the other steps see it as stored.
// A TIFF, lossless, with its writer recording the tag and the pixels as given.
TEST_F(CropRotateSteps, AutoOrientAppliesTheFilesTag) {
    if (!QImageWriter::supportedImageFormats().contains("tiff")) {
        GTEST_SKIP() << "no TIFF plugin";
    }
    const QImage stored = test::noisy_picture(12, 8);
    QByteArray tiff;
    QBuffer tiff_buffer(&tiff);
    tiff_buffer.open(QIODevice::WriteOnly);
    QImageWriter tiff_writer(&tiff_buffer, "tiff");
    tiff_writer.setTransformation(QImageIOHandler::TransformationRotate90);  // tag 6
    ASSERT_TRUE(tiff_writer.write(stored));
    const QString turned = test::write_bytes(dir, QStringLiteral("turned.tif"), tiff);
    const Picture decoded = decode_picture_file(turned);
    ASSERT_EQ(decoded.source().orientation, 6);

    BatchRun result = run(turned, {QStringLiteral("auto-orient")});
    ASSERT_EQ(result.exit_code, 0) << result.errors.toStdString();
    EXPECT_EQ(decode_image_file(output),
              turn_clockwise(decoded.pixels(), QuarterTurn::Clockwise90));
    result = run(turned, {QStringLiteral("flip=vertical")});
    ASSERT_EQ(result.exit_code, 0) << result.errors.toStdString();
    EXPECT_EQ(decode_image_file(output), flip(decoded.pixels(), FlipAxis::Vertical));
    // As Upright in the editor, the tag is applied once, and not after a turn has overtaken it:
    // each step's declared change reaches the next step's picture.
    const struct {
        QStringList steps;
        QImage expected;
    } after_a_turn[] = {
        {{"auto-orient", "auto-orient"},
         turn_clockwise(decoded.pixels(), QuarterTurn::Clockwise90)},
        {{"rotate=180", "auto-orient"},
         turn_clockwise(decoded.pixels(), QuarterTurn::Clockwise180)},
        {{"crop=12x6+0+0", "auto-orient"},
         turn_clockwise(decoded.pixels().copy(0, 0, 12, 6), QuarterTurn::Clockwise90)},
    };
    for (const auto& c : after_a_turn) {
        SCOPED_TRACE(c.steps.join(' ').toStdString());
        result = run(turned, c.steps);
        ASSERT_EQ(result.exit_code, 0) << result.errors.toStdString();
        EXPECT_EQ(decode_image_file(output), c.expected);
    }
}

TEST_F(CropRotateSteps, RefusalsSayWhy) {
    const struct {
        const char* step;
        int exit_code;
        const char* message;
    } cases[] = {
        {"rotate=45", 2, "rotate: '45' is not one of: 90, 180, 270"},
        {"flip=diagonal", 2, "flip: 'diagonal' is not one of: horizontal, vertical"},
        {"crop=10x10", 2, "crop: Invalid format. Use WidthxHeight+X+Y, e.g., 800x600+100+50."},
        {"crop=0x10+0+0", 2, "crop: Width and height must be positive."},
        {"crop-ratio=4/5", 2, "crop-ratio: Invalid format. Use Width:Height, e.g., 4:5."},
        {"crop-ratio=0:5", 2, "crop-ratio: Width and height must be positive."},
        {"straighten=46", 2, "straighten: '46' is not from -45 to 45"},
        {"straighten=level", 2, "straighten: 'level' is not a number"},
        // Read fine, refused by the picture: the editor's failure text, naming its size.
        {"crop=41x30+0+0", 1, "Crop failed:\n"},
        {"crop=10x10+35+0", 1, "40 × 30"},
        {"crop=1x1+99999999999999999999+0", 1, "40 × 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const BatchRun result = run(input, {QString::fromLatin1(c.step)});
        EXPECT_EQ(result.exit_code, c.exit_code) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QString::fromUtf8(c.message)))
            << result.errors.toStdString();
    }
}

}  // namespace
}  // namespace vexlora
