// vexlora-batch's resize steps and output formats write the editor's exact bytes.
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "imaging/codecs/decode.h"
#include "support/file_signatures.h"
#include "support/fixtures.h"
#include "tools/enhancement.h"
#include "tools/export.h"
#include "tools/resize.h"

namespace vexlora {
namespace {

using test::BatchRun;
using test::read_all;
using test::run_batch;

class BatchFiles : public ::testing::Test {
  protected:
    // Writes a 30×20 PNG named in.png into dir and returns its path; each pixel is red x*8, green
    // y*12, blue 90 and alpha 40+x*6, so at x=29 red is 232 and alpha 214, every channel stays
    // within 0..255, and alpha differs from column to column.
    QString input() {
        return test::write_image(dir, "in.png", test::generated(30, 20, [](int x, int y) {
                                     return QColor(x * 8, y * 12, 90, 40 + x * 6);
                                 }));
    }
    // Each test gets its own folder, removed with the fixture, for every input and output it
    // writes.
    QTemporaryDir dir;
};

// The batch tool loads as the editor does: a profiled picture in sRGB numbers, written as sRGB.
TEST_F(BatchFiles, AProfiledPictureIsWrittenInSrgb) {
    QImage source =
        test::generated(30, 20, [](int x, int y) { return QColor(x * 8, 200, y * 12); });
    // Tagging the pixels Adobe RGB means decoding must convert their numbers to sRGB.
    source.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QString in = test::write_image(dir, "adobe.png", source);
    const QString out = dir.filePath("out.png");
    ASSERT_EQ(run_batch({in, out, "denoise"}).exit_code, 0);
    const QImage loaded = decode_image_file(in);
    ASSERT_NE(loaded.pixelColor(0, 0), source.pixelColor(0, 0));  // the numbers were converted
    // The expected bytes are the editor's PNG export of the denoised, converted picture, so the
    // tool must decode, denoise and encode exactly as the editor does.
    EXPECT_EQ(read_all(out), export_bytes(enhancement::denoise(loaded), ExportFormat::Png));
    // The output carries no colour space that Qt reads back, so its converted numbers stand as
    // plain sRGB.
    EXPECT_FALSE(QImage::fromData(read_all(out)).colorSpace().isValid());
}

TEST_F(BatchFiles, FormatsWriteTheEditorsBytes) {
    const QString in = input();
    // The expected picture is computed once and compared with every format's output below.
    const QImage resized = resize_to(decode_image_file(in), Dimensions{12, 9});
    // The name has no extension, so only --format picks the format; each round writes over the
    // same file.
    const QString out = dir.filePath("out");
    for (const ExportFormat format : {ExportFormat::Png, ExportFormat::Jpeg, ExportFormat::Bmp}) {
        const QString name = file_format(format).lower_name();
        // The spaces in "resize= 12 x 9" are accepted and give the same picture as "resize=12x9"
        // below.
        ASSERT_EQ(run_batch({"--format", name, in, out, "resize= 12 x 9"}).exit_code, 0)
            << name.toStdString();
        EXPECT_EQ(read_all(out), export_bytes(resized, format)) << name.toStdString();
        // file_kind looks at the written signature, so the format is checked apart from the byte
        // comparison.
        EXPECT_EQ(test::file_kind(read_all(out)), name.toStdString());
    }
    // With neither --format nor an extension, the output is PNG.
    ASSERT_EQ(run_batch({in, out, "resize=12x9"}).exit_code, 0);
    EXPECT_EQ(read_all(out), export_bytes(resized, ExportFormat::Png));
    // No step is given here, so each icon is made from the decoded input alone at that size.
    for (const int size : {16, 256, 512}) {
        ASSERT_EQ(
            run_batch({"--format", "ico", "--icon-size", QString::number(size), in, out}).exit_code,
            0);
        EXPECT_EQ(read_all(out), icon_bytes(decode_image_file(in), size)) << size;
        EXPECT_EQ(test::file_kind(read_all(out)), "ico") << size;
    }
}

TEST_F(BatchFiles, PresetsByTheirItemText) {
    const QString in = input();
    const QString out = dir.filePath("out.png");
    // A preset is found by its whole item text, size in brackets included; the name alone is
    // refused with exit code 2.
    ASSERT_EQ(run_batch({in, out, "preset=Facebook Post (1200x630)"}).exit_code, 0);
    EXPECT_EQ(decode_image_file(out).size(), QSize(1200, 630));
    EXPECT_EQ(run_batch({in, out, "preset=Facebook Post"}).exit_code, 2);
}

TEST_F(BatchFiles, BadSizesAreRefusedWithTheEditorsMessages) {
    const QString in = input();
    const QString out = dir.filePath("out.png");
    // Exit code 2 marks text that cannot be read as a size; a trailing unit is enough for that.
    const BatchRun format = run_batch({in, out, "resize=800x600px"});
    EXPECT_EQ(format.exit_code, 2);
    EXPECT_TRUE(format.errors.contains("Invalid format. Use WidthxHeight, e.g., 1920x1080."));
    const BatchRun zero = run_batch({in, out, "resize=800x0"});
    EXPECT_EQ(zero.exit_code, 2);
    EXPECT_TRUE(zero.errors.contains("Width and height must be positive."));
    // A 20-digit width is read as a size but fails in the resize itself, so the exit code is 1 and
    // the editor's failure heading is printed.
    const BatchRun huge = run_batch({in, out, "resize=99999999999999999999x2"});
    EXPECT_EQ(huge.exit_code, 1);
    EXPECT_TRUE(huge.errors.contains("Resize failed:\n")) << huge.errors.toStdString();
    // None of the three runs leaves an output file behind.
    EXPECT_FALSE(QFile::exists(out));
}

// Icon options are usage errors, found before the picture is read or any step runs.
TEST_F(BatchFiles, IconOptionsAreCheckedBeforeAnyWork) {
    const QString out = dir.filePath("out.png");
    // The input does not exist, so each expected message can only come from checking the options
    // before the picture is read.
    const QString missing = dir.filePath("missing.png");
    struct Case {
        QStringList options;
        const char* message;
    };
    // 20 lies inside 16..512 but is not an allowed size, while 8 and 600 lie outside it;
    // --icon-size is refused both with the png that out.png gives and with an explicit jpeg.
    const Case cases[] = {
        {{"--format", "ico"}, "--format ico needs --icon-size"},
        {{"--format", "ico", "--icon-size", "20"}, "--icon-size 20 is not one of"},
        {{"--format", "ico", "--icon-size", "8"}, "--icon-size 8 is not one of"},
        {{"--format", "ico", "--icon-size", "600"}, "--icon-size 600 is not one of"},
        {{"--icon-size", "32"}, "--icon-size is only for --format ico"},
        {{"--format", "jpeg", "--icon-size", "32"}, "--icon-size is only for --format ico"},
    };
    for (const Case& c : cases) {
        const BatchRun run = run_batch(c.options + QStringList{missing, out, "denoise"});
        EXPECT_EQ(run.exit_code, 2) << c.message;
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.message)))
            << run.errors.toStdString();
    }
    // No case writes the output.
    EXPECT_FALSE(QFile::exists(out));
}

// An output owns its name: a link there is replaced by the result, and the file it leads to is
// never written, in either form of the command line.
TEST_F(BatchFiles, ALinkAtTheOutputNameIsReplacedNotFollowed) {
    const QString in = input();
    const QString victim = dir.filePath("victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's file");
    }
    const QString single = dir.filePath("single.png");
    // The single-file output name is a link to the victim file.
    ASSERT_TRUE(QFile::link(victim, single));
    // The folder form writes out/in.png for the input in.png, so a link there is its target.
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    const QString in_folder = dir.filePath("out/in.png");
    ASSERT_TRUE(QFile::link(victim, in_folder));

    EXPECT_EQ(run_batch({in, single, "denoise"}).exit_code, 0);
    // A name already stands at out/in.png, so the folder run is given --overwrite.
    EXPECT_EQ(run_batch({"--overwrite", "-o", dir.filePath("out"), "-s", "denoise", in}).exit_code,
              0);
    EXPECT_EQ(read_all(victim), QByteArray("someone else's file"));
    for (const QString& output : {single, in_folder}) {
        // Each name now holds a plain file with the 30×20 result instead of the link.
        EXPECT_FALSE(QFileInfo(output).isSymLink()) << output.toStdString();
        EXPECT_EQ(decode_image_file(output).size(), QSize(30, 20)) << output.toStdString();
    }
}

}  // namespace
}  // namespace vexlora
