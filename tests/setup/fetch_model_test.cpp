// scripts/fetch-model in a program folder of its own, with a small network standing in for the
// prepared model (and the checksum the script recorded for it): the optimised graph is made when
// it is missing, left alone while it matches its checksums, and made again when it does not.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "segmentation/optimized_graph_record.h"
#include "setup/weighted_network.h"
#include "support/child_process.h"

namespace vexlora {
namespace {

constexpr test::Weights WEIGHTS = {0.125f, 0.25f, 0.375f, 0.5f};

struct ScriptRun {
    int exit_code;
    QString errors;
};

// A program folder holding the optimiser (linked from the build) and a prepared model.
struct ProgramFolder {
    QTemporaryDir dir;
    QString models = dir.filePath(QStringLiteral("models"));
    QString model = models + QStringLiteral("/isnet.onnx");
    QString graph = models + QStringLiteral("/isnet.optimized.onnx");

    ProgramFolder() {
        QDir().mkpath(models);
        QFile::link(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-optimize-model"),
                    dir.filePath(QStringLiteral("vexlora-optimize-model")));
        test::write_weighted_network(model, WEIGHTS);
        QFile file(model);
        file.open(QIODevice::ReadOnly);
        QFile stamp(models + QStringLiteral("/isnet.onnx.sha256"));
        stamp.open(QIODevice::WriteOnly);
        stamp.write(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex() +
                    '\n');
    }

    ScriptRun fetch() const {
        QProcess process;
        process.start(QStringLiteral(VEXLORA_FETCH_MODEL_SCRIPT), {dir.path()});
        EXPECT_TRUE(test::finished_within(process, 120000)) << "scripts/fetch-model did not end";
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }
};

TEST(FetchModel, MakesTheOptimisedGraphAgainOnlyWhenItDoesNotMatch) {
    const ProgramFolder folder;
    const ScriptRun first = folder.fetch();
    ASSERT_EQ(first.exit_code, 0) << first.errors.toStdString();
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.toStdString();
    ASSERT_TRUE(optimized_graph_matches(folder.model, GraphCheck::Full));

    // Sound: left as it is, silently.
    const QDateTime made = QFileInfo(folder.graph).lastModified();
    const ScriptRun again = folder.fetch();
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_TRUE(again.errors.isEmpty()) << again.errors.toStdString();
    EXPECT_EQ(QFileInfo(folder.graph).lastModified(), made);

    // Damaged in place, same size: made again, and said.
    ASSERT_TRUE(test::replace_weights(folder.graph, WEIGHTS, {0.875f, 0.75f, 0.625f, 0.0f}));
    ASSERT_FALSE(optimized_graph_matches(folder.model, GraphCheck::Full));
    const ScriptRun repaired = folder.fetch();
    EXPECT_EQ(repaired.exit_code, 0) << repaired.errors.toStdString();
    EXPECT_TRUE(repaired.errors.contains(QStringLiteral("does not match its checksums")))
        << repaired.errors.toStdString();
    EXPECT_TRUE(optimized_graph_matches(folder.model, GraphCheck::Full));

    // A graph from before the checksums were recorded: made again.
    QFile::remove(folder.models + QStringLiteral("/isnet.optimized.checksums"));
    EXPECT_EQ(folder.fetch().exit_code, 0);
    EXPECT_TRUE(optimized_graph_matches(folder.model, GraphCheck::Full));
}

}  // namespace
}  // namespace vexlora
