/*
 * Runs the batch tool on a 40×30 noisy picture in a temporary folder and compares the decoded
 * output, pixel for pixel, with the editor's own operations called in-process. run_batch passes
 * the input, output and steps as arguments and returns the exit code and the error text. Further
 * tests check the --time lines, the exit codes and messages for bad arguments, and that --help
 * names every registered step.
 */
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "batch/registry.h"
#include "imaging/codecs/decode.h"
#include "support/factor_enhancements.h"
#include "support/test_helpers.h"
#include "support/tone_oracle.h"
#include "tools/enhancement.h"
#include "tools/filters.h"

namespace vexlora {
namespace {

using test::BatchRun;
using test::lines_matching;
using test::run_batch;

// Members initialise in declaration order, so dir and picture must come before input, which writes
// picture into dir.
class ToneSteps : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QImage picture = test::noisy_picture(40, 30);
    QString input = test::write_image(dir, QStringLiteral("in.png"), picture);
    QString output = dir.filePath(QStringLiteral("out.png"));
};

// Steps on one command line run left to right: smart-sharpen then color=0 matches enhance_color of
// the sharpened picture. The neutral contrast=1 and sharpness=1 must leave the picture exactly as
// it was.
TEST_F(ToneSteps, EachStepGivesTheEditorsResult) {
    struct Case {
        QStringList steps;
        QImage expected;
    };
    const Case cases[] = {
        {{"brightness=0"}, test::solid(40, 30, QColor(0, 0, 0))},
        {{"warmth=-1"}, test::apply_temperature(picture, -1)},
        {{"tone=1.2,0.8,1.5,1.7,0.4"},
         test::tone_in_order(picture, ToneSettings{1.2, 0.8, 1.5, 1.7, 0.4})},
        {{"auto-enhance"}, enhancement::auto_enhance(picture)},
        {{"denoise"}, enhancement::denoise(picture)},
        {{"white-balance"}, enhancement::auto_white_balance(picture)},
        {{"smart-sharpen", "color=0"}, test::enhance_color(enhancement::smart_sharpen(picture), 0)},
        {{"contrast=1", "sharpness=1"}, test::noisy_picture(40, 30)},
    };
    // Every case writes the same output path; the exit-code assertion ends the test on failure, so
    // an earlier case's file is never compared.
    for (const Case& c : cases) {
        const BatchRun run = run_batch(QStringList{input, output} << c.steps);
        ASSERT_EQ(run.exit_code, 0) << c.steps.join(' ').toStdString() << run.errors.toStdString();
        const QImage result = decode_image_file(output);
        // A maximum of 0 demands an exact match, not a close one.
        EXPECT_EQ(test::max_rgb_difference(result, c.expected), 0)
            << c.steps.join(' ').toStdString();
        EXPECT_TRUE(test::all_opaque(result)) << c.steps.join(' ').toStdString();
    }
}

// A single setting's step runs the sliders' chain with that setting alone; the separate
// operations are the oracle it must match to the level.
TEST_F(ToneSteps, SingleSettingStepsMatchTheSeparateOperations) {
    struct Case {
        const char* step;
        QImage expected;
    };
    const Case cases[] = {
        {"brightness=1.3", test::enhance_brightness(picture, 1.3)},
        {"contrast=0.6", test::enhance_contrast(picture, 0.6)},
        {"contrast=1.7", test::enhance_contrast(picture, 1.7)},
        {"color=1.8", test::enhance_color(picture, 1.8)},
        {"sharpness=2.5", test::enhance_sharpness(picture, 2.5)},
        {"sharpness=0", test::enhance_sharpness(picture, 0)},
    };
    for (const Case& c : cases) {
        const BatchRun run = run_batch({input, output, c.step});
        ASSERT_EQ(run.exit_code, 0) << c.step << run.errors.toStdString();
        EXPECT_EQ(test::max_rgb_difference(decode_image_file(output), c.expected), 0) << c.step;
    }
}

TEST_F(ToneSteps, TimePrintsOneLinePerStep) {
    const BatchRun run = run_batch({"--time", input, output, "brightness=1.5", "denoise"});
    ASSERT_EQ(run.exit_code, 0);
    // Matches a step as written, an optional value, a space and a number with one decimal, such as
    // "brightness=1.5 12.3"; other error output is ignored.
    const QStringList lines =
        lines_matching(run.errors, QRegularExpression("^[a-z-]+(=\\S+)? [0-9]+\\.[0-9]$"));
    // Exactly two lines for two steps, in the order given.
    ASSERT_EQ(lines.size(), 2) << run.errors.toStdString();
    EXPECT_TRUE(lines[0].startsWith("brightness=1.5 "));
    EXPECT_TRUE(lines[1].startsWith("denoise "));
}

TEST_F(ToneSteps, BadInputExitsWithAMessageAndWritesNothing) {
    struct Case {
        QStringList arguments;
        int exit_code;
    };
    const QString missing = dir.filePath("missing.png");
    const QString unwritable = dir.filePath("no/such/folder/out.png");
    // Exit code 1 is expected only for a missing input; bad step arguments and an output in a
    // folder that does not exist give 2.
    const Case cases[] = {
        {{input, output, "brightness=abc"}, 2}, {{input, output, "tone=1,2"}, 2},
        {{input, output, "warmth=2"}, 2},       {{input, output, "sharpen"}, 2},
        {{input, output, "denoise=3"}, 2},      {{input, output, "color=nan"}, 2},
        {{missing, output, "denoise"}, 1},      {{input, unwritable, "denoise"}, 2},
    };
    for (const Case& c : cases) {
        const BatchRun run = run_batch(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(run.errors.trimmed().isEmpty());
        // All cases share one output path, so a file left by any case would also fail every later
        // one.
        EXPECT_FALSE(QFileInfo::exists(output)) << c.arguments.join(' ').toStdString();
    }
}

// Every step the registry holds, as --help writes its form ("tone=B,C,S,SH,T", "denoise").
TEST(ToneStepsHelp, DocumentsEveryStep) {
    QProcess process;
    process.start(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch"), {"--help"});
    // Waits at most 60000 ms, so a hang fails the test instead of blocking it.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // Without this, an empty registry would let the loop below pass with no checks at all.
    ASSERT_FALSE(batch::steps().empty());
    for (const auto& [name, step] : batch::steps()) {
        // Builds the form from the registry entry: no syntax gives the bare name, an optional
        // value gives name[=syntax], otherwise name=syntax.
        const QString form = step.value_syntax.isEmpty() ? name
                             : step.value_optional       ? name + "[=" + step.value_syntax + ']'
                                                         : name + '=' + step.value_syntax;
        EXPECT_TRUE(help.contains(form)) << form.toStdString();
    }
}

}  // namespace
}  // namespace vexlora
