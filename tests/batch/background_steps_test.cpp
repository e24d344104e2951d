// The background steps of vexlora-batch: value checks, and the failure text when the model is
// missing (the real model's cut-out is covered by the segmentation tests).
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QProcess>
#include <QProcessEnvironment>

#include "support/fixtures.h"

namespace vexlora {
namespace {

using test::BatchRun;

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
                             "blur-background=x", "blur-background=-3", "replace-background="}) {
        EXPECT_EQ(run_batch({QString::fromLatin1(step)}).exit_code, 2) << step;
    }
}

TEST(BatchBackgroundSteps, MissingModelFailsWithTheToolsText) {
    const BatchRun run = run_batch({QStringLiteral("remove-background")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Background removal failed:\n")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("missing.onnx")));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("scripts/fetch-model")));
}

}  // namespace
}  // namespace vexlora
