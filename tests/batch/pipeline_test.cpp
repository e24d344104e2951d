#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <stdexcept>

#include "batch/pipeline.h"
#include "core/cancellation.h"
#include "imaging/codecs/decode.h"
#include "support/fixtures.h"

namespace vexlora::batch {
namespace {

PlannedStep step_that(const StepAction& action) {
    static const StepDefinition definition{"cut", {}, {}, "Background removal failed", {}};
    return PlannedStep{"cut", &definition, action};
}

// A step stopped by Ctrl+C leaves its picture not done; any other exception is that picture's
// failure, under the step's heading.
TEST(Pipeline, AStoppedStepAbandonsThePictureAFailedOneFailsIt) {
    const QImage picture(2, 2, QImage::Format_RGBA8888);
    const std::vector<PlannedStep> stopped = {
        step_that([](const Picture&, const StepContext&) -> QImage { throw Cancelled(); })};
    EXPECT_THROW(apply_steps(stopped, picture, PictureHooks{}), Abandoned);

    const std::vector<PlannedStep> failed = {
        step_that([](const Picture&, const StepContext&) -> QImage {
            throw std::runtime_error("no model");
        })};
    try {
        apply_steps(failed, picture, PictureHooks{});
        FAIL() << "no exception";
    } catch (const Abandoned&) {
        FAIL() << "a failure taken for an interrupt";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Background removal failed:\nno model");
    }
}

// Another run writing into the same folder can take an output's name after it was found free:
// while the picture's steps run, or while the finished file is being written. Without --overwrite
// that run's file is never replaced (the name is checked by the rename itself); with it, the last
// writer wins.
TEST(Pipeline, ANameTakenMeanwhileIsReplacedOnlyWithOverwrite) {
    QTemporaryDir dir;
    const QString input = test::write_image(dir, "in.png", test::solid(4, 3, Qt::red));
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    const QString output = dir.filePath("out/in.png");
    const QByteArray theirs = "the other run's picture";
    const auto take_name = [&] {
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(theirs);
    };
    const auto same = [](const Picture& picture, const StepContext&) { return picture.pixels(); };
    Pipeline pipeline;
    pipeline.steps = {step_that(same)};
    const QByteArray ours = encode_result(pipeline, decode_image_file(input));

    enum class Taken { DuringTheSteps, AtTheWrite };
    struct Case {
        const char* what;
        Taken taken;
        Existing existing;
        bool replaced;
    };
    const Case cases[] = {
        {"taken during the steps, kept", Taken::DuringTheSteps, Existing::Refuse, false},
        {"taken during the steps, replaced", Taken::DuringTheSteps, Existing::Replace, true},
        {"taken before the rename, kept", Taken::AtTheWrite, Existing::Refuse, false},
        {"taken before the rename, replaced", Taken::AtTheWrite, Existing::Replace, true},
    };
    for (const Case& c : cases) {
        QFile::remove(output);
        std::string error;
        try {
            if (c.taken == Taken::DuringTheSteps) {
                Pipeline taking = pipeline;
                taking.steps = {step_that([&](const Picture& picture, const StepContext&) {
                    take_name();
                    return picture.pixels();
                })};
                process_picture(taking, input, output, c.existing, PictureHooks{});
            } else {
                // The free-name check passed; the name is taken before the writer publishes.
                take_name();
                write_result(output, ours, input, c.existing);
            }
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        QFile written(output);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.what;
        if (c.replaced) {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_EQ(written.readAll(), ours) << c.what;
        } else {
            EXPECT_EQ(error, QDir::toNativeSeparators(output).toStdString() +
                                 " already exists; it is replaced only with --overwrite")
                << c.what;
            EXPECT_EQ(written.readAll(), theirs) << c.what;
        }
        EXPECT_EQ(
            QDir(dir.filePath("out"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList({"in.png"}))
            << c.what;
    }
}

}  // namespace
}  // namespace vexlora::batch
