// The subject-canvas and mask steps through the real vexlora-batch on a picture that already has
// its transparency (so no network runs): the bytes are the editor's computation's, and the
// refusals name the step.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "batch/batch_runner.h"
#include "imaging/alpha_mask.h"
#include "imaging/codecs/decode.h"
#include "support/fixtures.h"
#include "tools/subject_canvas.h"

namespace vexlora {
namespace {

using test::BatchRun;
using test::run_batch;

// Members are initialised in declaration order, so `dir` exists before `input` writes into it, and
// `picture` exists before it is written; reordering these members would break the fixture.
class SubjectCanvasSteps : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // A soft-edged disc on transparency: partial alpha at the edge, so the mask shows greys.
    QImage picture = test::generated(48, 36, [](int x, int y) {
        // The disc is centred on (20.5, 17.5): opaque within 9 pixels, alpha falling to 0 at 12.
        // At d = 10.5, alpha = 255 × 1.5 / 3 = 127.
        const double d = std::hypot(x - 20.5, y - 17.5);
        const int alpha = d < 9 ? 255 : d < 12 ? int(255 * (12 - d) / 3) : 0;
        return QColor(200 - 3 * x, 40 + 4 * y, 90, alpha);
    });
    QString input = test::write_image(dir, QStringLiteral("in.png"), picture);
    QString output = dir.filePath(QStringLiteral("out.png"));

    // Every run writes to the same out.png, overwriting the previous case's result.
    BatchRun run(const QStringList& steps) {
        return run_batch(QStringList{input, output} << steps);
    }
};

// The expected images come from the editor's own `subject_on_canvas` and `alpha_as_grey`, so the
// tool must match them pixel for pixel. Giving only WxH means a fill of 0.85 on white, and
// "transparent" corresponds to no colour.
TEST_F(SubjectCanvasSteps, WriteTheEditorsPictures) {
    const QColor white(255, 255, 255);
    const struct {
        const char* step;
        QImage expected;
    } cases[] = {
        {"subject-canvas=200x120",
         subject_on_canvas(picture, {Dimensions{200, 120}, 0.85, white, false})},
        {"subject-canvas=64x64,0.5,#203040",
         subject_on_canvas(picture, {Dimensions{64, 64}, 0.5, QColor(0x20, 0x30, 0x40), false})},
        {"subject-canvas=90x300,1,transparent",
         subject_on_canvas(picture, {Dimensions{90, 300}, 1.0, std::nullopt, false})},
        {"mask", alpha_as_grey(picture)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const BatchRun result = run({QString::fromLatin1(c.step)});
        ASSERT_EQ(result.exit_code, 0) << result.errors.toStdString();
        EXPECT_EQ(decode_image_file(output), c.expected);
    }
}

TEST_F(SubjectCanvasSteps, RefusalsNameTheStep) {
    const struct {
        const char* step;
        int exit_code;
        const char* message;
    } cases[] = {
        {"subject-canvas=200", 2,
         "subject-canvas: Invalid format. Use WidthxHeight, e.g., 1920x1080."},
        {"subject-canvas=200x0", 2, "subject-canvas: Width and height must be positive."},
        {"subject-canvas=200x200,0.01", 2, "subject-canvas: '0.01' is not from 0.05 to 1"},
        {"subject-canvas=200x200,0.8,red", 2,
         "subject-canvas: 'red' is not a colour #RRGGBB or transparent"},
        {"subject-canvas=200x200,0.8,#FFFFFF,shadow", 2, "has more than three parts"},
        // Beyond the size limit: refused from the value, before any picture is read or cut out.
        {"subject-canvas=99999999999999999999x10", 2,
         "subject-canvas: The canvas size is too large to hold; the largest picture this editor "
         "can hold is 1024 MB."},
        {"subject-canvas=100000x100000", 2,
         "subject-canvas: A canvas of 100000 × 100000 pixels is larger than the 1024 MB this "
         "editor can hold."},
        {"subject-canvas=16385x16384,0.5", 2, "subject-canvas: A canvas of 16385 × 16384 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const BatchRun result = run({QString::fromLatin1(c.step)});
        EXPECT_EQ(result.exit_code, c.exit_code) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QString::fromUtf8(c.message)))
            << result.errors.toStdString();
    }
}

// A usage error comes before the picture is read: a missing input is not even looked for.
TEST_F(SubjectCanvasSteps, ACanvasBeyondTheLimitIsRefusedBeforeAnyPictureIsRead) {
    // The input does not exist, yet the only error is about the canvas size, and no output is
    // created.
    const BatchRun result = run_batch({dir.filePath(QStringLiteral("missing.png")), output,
                                       QStringLiteral("subject-canvas=100000x100000")});
    EXPECT_EQ(result.exit_code, 2) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("A canvas of 100000 × 100000")))
        << result.errors.toStdString();
    EXPECT_FALSE(result.errors.contains(QStringLiteral("Could not open image")))
        << result.errors.toStdString();
    EXPECT_FALSE(QFile::exists(output));
}

// Help goes to standard output; the canvas step's syntax is checked in full, and mask only by
// name.
TEST_F(SubjectCanvasSteps, HelpListsBothSteps) {
    const BatchRun result = run_batch({QStringLiteral("--help")});
    ASSERT_EQ(result.exit_code, 0);
    const QString help = QString::fromUtf8(result.output);
    EXPECT_TRUE(help.contains(QStringLiteral("subject-canvas=WxH[,FILL[,COLOUR]]")))
        << result.output.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("mask"))) << result.output.toStdString();
}

}  // namespace
}  // namespace vexlora
