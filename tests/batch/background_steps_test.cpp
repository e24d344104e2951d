// The background steps of vexlora-batch: their results with a fake segmentation component, value
// checks, and the failure texts when the model, the runtime library or the background picture is
// missing or bad (the real model's cut-out is covered by the segmentation tests).
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

#include "batch/registry.h"
#include "batch/steps_background.h"
#include "imaging/codecs/decode.h"
#include "imaging/gaussian_blur.h"
#include "imaging/working_image.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/runtime_memory.h"
#include "segmentation/segmenter.h"
#include "support/fixtures.h"
#include "support/scoped_state.h"
#include "tools/background.h"

namespace vexlora {
namespace {

using test::BatchRun;

// The left half of the picture is the subject, the right half the background.
class LeftHalfSegmenter : public ForegroundSegmenter {
  public:
    QImage cut_out_foreground(const QImage& picture, Cancellation*) override {
        QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() / 2; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                c.setAlpha(0);
                image.setPixelColor(x, y, c);
            }
        }
        return image;
    }
};

class BatchBackgroundResults : public ::testing::Test {
  protected:
    void SetUp() override {
        batch::use_background_segmenter(std::make_shared<LeftHalfSegmenter>());
    }
    void TearDown() override { batch::use_background_segmenter(nullptr); }

    static QImage run_step(const QString& name, const QString& value, const QImage& picture) {
        return batch::steps().at(name).make(value)(picture, {});
    }
    // The subject half keeps the picture; the background half must be `background`'s.
    static void expect_subject_over(const QImage& result, const QImage& picture,
                                    const QImage& background) {
        ASSERT_EQ(result.size(), picture.size());
        const int half = picture.width() / 2;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QImage& expected = x < half ? picture : background;
                EXPECT_EQ(test::pixel(result, x, y), test::pixel(expected, x, y)) << x << "," << y;
            }
        }
    }

    const QImage picture = test::generated(
        40, 12, [](int x, int y) { return QColor(x % 8 < 4 ? 230 : 30, 20 * y, 6 * x, 255); });
    QTemporaryDir dir;
};

TEST_F(BatchBackgroundResults, RemoveBackgroundMakesTheBackgroundTransparent) {
    const QImage result = run_step("remove-background", QString(), picture);
    ASSERT_EQ(result.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = test::pixel(result, x, y);
            if (x < picture.width() / 2) {
                EXPECT_EQ(c, test::pixel(picture, x, y)) << x << "," << y;
            } else {
                EXPECT_EQ(c.alpha(), 0) << x << "," << y;
            }
        }
    }
}

// The step with a box gives the editor's "Select Subject" pixels: both are the tool's cut-out in
// the box; the plain step stays the automatic one.
TEST_F(BatchBackgroundResults, RemoveBackgroundWithABoxIsTheToolsCutOutInTheBox) {
    LeftHalfSegmenter editor;
    const QImage result = run_step("remove-background", QStringLiteral(" 4, 2 ,12,6"), picture);
    EXPECT_EQ(result, cut_out_in_box(editor, picture, PixelRectangle{4, 2, 12, 6}));
    EXPECT_EQ(test::pixel(result, 5, 3), test::pixel(picture, 5, 3));
    EXPECT_EQ(test::pixel(result, 5, 9).alpha(), 0);
    EXPECT_EQ(test::pixel(result, 17, 3).alpha(), 0);
}

TEST_F(BatchBackgroundResults, BackgroundColorPutsTheSubjectOnTheColour) {
    expect_subject_over(run_step("background-color", "#0A141E", picture), picture,
                        test::solid(40, 12, QColor(10, 20, 30)));
}

TEST_F(BatchBackgroundResults, BlurBackgroundBlursBehindTheSubjectWithItsRadius) {
    for (const int radius : {0, 3, 9}) {
        expect_subject_over(run_step("blur-background", QString::number(radius), picture), picture,
                            gaussian_blur(picture, radius));
    }
}

TEST_F(BatchBackgroundResults, ReplaceBackgroundPutsTheSubjectOnThePicture) {
    const QString back =
        test::write_image(dir, QStringLiteral("back.png"), test::solid(3, 5, QColor(0, 160, 60)));
    expect_subject_over(run_step("replace-background", back, picture), picture,
                        test::solid(40, 12, QColor(0, 160, 60)));
}

// The steps on a small picture, with the model pointed at a file that does not exist.
BatchRun run_batch(const QStringList& steps) {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEXLORA_SEGMENTATION_MODEL"), dir.filePath("missing.onnx"));
    const QString input =
        test::write_image(dir, QStringLiteral("in.png"), test::solid(6, 4, Qt::red));
    return test::run_batch(QStringList{input, dir.filePath("out.png")} + steps, environment);
}

TEST(BatchBackgroundSteps, RefuseMalformedValues) {
    for (const char* step : {"background-color=blue", "background-color=#12345",
                             "blur-background=x", "blur-background=-3",
                             "replace-background=", "remove-background=", "remove-background=1,2,3",
                             "remove-background=1,2,3,0", "remove-background=2x2+0+0"}) {
        EXPECT_EQ(run_batch({QString::fromLatin1(step)}).exit_code, 2) << step;
    }
}

// Refused before the network is asked for, so the missing model does not hide it.
TEST(BatchBackgroundSteps, ABoxOutsideThePictureIsRefusedNamingItsSize) {
    for (const char* step : {"remove-background=0,0,7,4", "remove-background=5,3,2,2"}) {
        const BatchRun run = run_batch({QString::fromLatin1(step)});
        EXPECT_NE(run.exit_code, 0) << step;
        EXPECT_TRUE(run.errors.contains(QStringLiteral("6 × 4 pixels")))
            << run.errors.toStdString();
    }
}

// In a folder, each picture the box does not fit is refused on its own line, naming its size,
// before any cut-out; a picture it fits goes on to the cut-out (here failing for the model).
TEST(BatchBackgroundSteps, EachPictureABoxDoesNotFitIsRefusedOnce) {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEXLORA_SEGMENTATION_MODEL"), dir.filePath("missing.onnx"));
    const QString small =
        test::write_image(dir, QStringLiteral("small.png"), test::solid(6, 4, Qt::red));
    const QString large =
        test::write_image(dir, QStringLiteral("large.png"), test::solid(40, 30, Qt::red));
    const QString narrow =
        test::write_image(dir, QStringLiteral("narrow.png"), test::solid(12, 40, Qt::red));
    const BatchRun run = test::run_batch(
        {"-o", dir.filePath("out"), "-s", "remove-background=10,10,5,5", small, large, narrow},
        environment);
    EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
    const QString refused = QStringLiteral(
        ": Background removal failed: The subject's box 10,10,5,5 is not within the picture, which "
        "is %1 pixels.");
    EXPECT_EQ(
        run.errors.count(QDir::toNativeSeparators(small) + refused.arg(QString::fromUtf8("6 × 4"))),
        1)
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(QDir::toNativeSeparators(narrow) +
                               refused.arg(QString::fromUtf8("12 × 40"))),
              1)
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(QStringLiteral("is not within the picture")), 2)
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(QStringLiteral("missing.onnx")), 1) << run.errors.toStdString();
}

// The note comes before the cut-out, so the missing model does not hide it.
TEST(BatchBackgroundSteps, BlurRadiusBeyondTheLongerSideIsBroughtDownAndSaid) {
    const BatchRun beyond = run_batch({QStringLiteral("blur-background=100000")});
    EXPECT_TRUE(beyond.errors.contains(QStringLiteral(
        "blur-background: the radius 100000 is beyond the picture's longer side; 6 used")))
        << beyond.errors.toStdString();
    const BatchRun within = run_batch({QStringLiteral("blur-background=6")});
    EXPECT_FALSE(within.errors.contains(QStringLiteral("longer side")))
        << within.errors.toStdString();
}

TEST(BatchBackgroundSteps, MissingModelFailsWithTheToolsText) {
    const BatchRun run = run_batch({QStringLiteral("remove-background")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Background removal failed:\n")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("missing.onnx")));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("scripts/fetch-model")));
}

TEST(BatchBackgroundSteps, BadBackgroundPictureIsNamedBeforeTheCutOut) {
    QTemporaryDir dir;
    const QString junk = test::write_bytes(dir, QStringLiteral("back.jpg"), "not a picture");
    for (const QString& background : {dir.filePath(QStringLiteral("absent.png")), junk}) {
        // The model is missing too: a cut-out attempted first would report that instead.
        const BatchRun run = run_batch({QStringLiteral("replace-background=") + background});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Replace background failed:\n")))
            << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(background)) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("missing.onnx")))
            << run.errors.toStdString();
    }
}

// A copy of the program (with its engine) in a folder of its own finds no runtime library beside
// it, or a broken one (a stub dlopen refuses; a truncated copy of the real one, which mapped
// would kill the process with SIGBUS): the tool's failure text names the library and the set-up
// command.
TEST(BatchBackgroundSteps, MissingOrBrokenRuntimeLibraryIsAnOrdinaryFailure) {
    if (QFile::exists(QStringLiteral("/usr/include/onnxruntime/onnxruntime_cxx_api.h"))) {
        GTEST_SKIP() << "the system's own ONNX Runtime would be found";
    }
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("vexlora-batch"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch"), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXLORA_BIN_DIR "/libvexlora-batch-engine.so"),
                            dir.filePath(QStringLiteral("libvexlora-batch-engine.so"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEXLORA_SEGMENTATION_MODEL"),
                       test::write_bytes(dir, QStringLiteral("model.onnx"), "any bytes"));
    const QString input =
        test::write_image(dir, QStringLiteral("in.png"), test::solid(6, 4, Qt::red));
    const QString beside = dir.filePath(QStringLiteral("libonnxruntime.so.1"));
    const QString versioned = dir.filePath(QStringLiteral("libonnxruntime.so.1.21.0"));
    enum class Library { Missing, Stub, Truncated };
    for (const Library library : {Library::Missing, Library::Stub, Library::Truncated}) {
        QFile::remove(beside);
        if (library == Library::Stub) {
            test::write_bytes(dir, QStringLiteral("libonnxruntime.so.1"), "truncated");
        } else if (library == Library::Truncated) {
            ASSERT_TRUE(test::write_truncated_runtime_library(versioned));
            ASSERT_TRUE(QFile::link(QStringLiteral("libonnxruntime.so.1.21.0"), beside));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, {input, dir.filePath(QStringLiteral("out.png")),
                                QStringLiteral("remove-background")});
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        const int which = int(library);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << which;
        EXPECT_EQ(process.exitCode(), 1) << which << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("Background removal failed:\n"))) << which;
        EXPECT_TRUE(errors.contains(QStringLiteral("libonnxruntime.so.1"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("scripts/fetch-onnxruntime"))) << which;
        if (library == Library::Truncated) {
            EXPECT_TRUE(errors.contains(versioned + QStringLiteral(" is damaged")))
                << errors.toStdString();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.png"))));
    }
}

// With the real model, the steps write the editor's own pixels (edge colours included).
TEST(BatchBackgroundSteps, RealCutOutsAreTheEditorsPixels) {
    const test::ScopedEnvironment no_override(SEGMENTATION_MODEL_ENV, std::nullopt);
    QTemporaryDir dir;
    const QString input = test::data_path(QStringLiteral("ball_on_grey.png"));
    const QImage photo = decode_image_file(input);
    IsNetSegmenter editor(QStringLiteral(VEXLORA_BIN_DIR));
    struct Case {
        const char* step;
        QImage expected;
    };
    const Case cases[] = {
        {"remove-background", cut_out(editor, photo)},
        {"background-color=#FFFFFF", background_colored(editor, photo, Qt::white)},
        {"remove-background=150,60,140,150",
         cut_out_in_box(editor, photo, PixelRectangle{150, 60, 140, 150})},
    };
    for (const Case& c : cases) {
        const QString output = dir.filePath(QStringLiteral("out.png"));
        QFile::remove(output);
        const BatchRun run = test::run_batch({input, output, QString::fromLatin1(c.step)});
        ASSERT_EQ(run.exit_code, 0) << c.step << run.errors.toStdString();
        EXPECT_EQ(to_working_image(decode_image_file(output)), c.expected) << c.step;
    }
}

// A run with a cut-out step keeps the runtime's blocks from one picture's cut-out to the next
// (the later ones then touch no fresh pages) without changing a pixel, and returns them at its
// end.
TEST(BatchBackgroundSteps, ARunKeepsTheRuntimesBlocksBetweenCutOutsAndReturnsThemAtItsEnd) {
    const test::ScopedEnvironment no_override(SEGMENTATION_MODEL_ENV, std::nullopt);
    const QImage photo = decode_image_file(test::data_path(QStringLiteral("ball_on_grey.png")));
    IsNetSegmenter editor(QStringLiteral(VEXLORA_BIN_DIR));
    const QImage expected = cut_out(editor, photo);
    EXPECT_EQ(kept_runtime_bytes(), 0U);
    {
        const batch::StepDefinition& remove =
            batch::steps().at(QStringLiteral("remove-background"));
        const std::vector<batch::PlannedStep> steps{
            {QStringLiteral("remove-background"), &remove, remove.make(QString())}};
        const batch::BackgroundNetworkLoad run(steps);
        for (int picture = 0; picture < 2; ++picture) {
            EXPECT_EQ(steps[0].action(photo, {}), expected) << picture;
            EXPECT_GT(kept_runtime_bytes(), 0U) << picture;
        }
    }
    EXPECT_EQ(kept_runtime_bytes(), 0U);
}

}  // namespace
}  // namespace vexlora
