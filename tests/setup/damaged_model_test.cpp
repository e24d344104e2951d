// The real model (set up by `make`) with random bytes over its largest weight block loads without
// complaint and gave an empty cut-out, reported as a success. Now the cut-out fails, in the
// component the editor runs and in vexlora-batch, naming the model and the set-up command; and a
// damaged optimised graph beside a sound model is passed over for the model.

#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <fstream>
#include <random>

#include "batch/batch_runner.h"
#include "imaging/codecs/decode.h"
#include "segmentation/isnet_model.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/model_files.h"
#include "support/fixtures.h"
#include "support/scoped_state.h"

namespace vexlora {
namespace {

const QString REAL_MODELS = QStringLiteral(VEXLORA_BIN_DIR "/models");

// `from` with random bytes over its largest initializer, written to `to` (the same size).
void write_with_damaged_weights(const QString& from, const QString& to) {
    std::ifstream in(QFile::encodeName(from).toStdString(), std::ios::binary);
    onnx::ModelProto model;
    ASSERT_TRUE(model.ParseFromIstream(&in)) << from.toStdString();
    onnx::TensorProto* largest = nullptr;
    for (onnx::TensorProto& tensor : *model.mutable_graph()->mutable_initializer()) {
        if (!largest || tensor.raw_data().size() > largest->raw_data().size()) {
            largest = &tensor;
        }
    }
    ASSERT_NE(largest, nullptr);
    std::mt19937 random(23);
    for (char& byte : *largest->mutable_raw_data()) {
        byte = static_cast<char>(random());
    }
    std::ofstream out(QFile::encodeName(to).toStdString(), std::ios::binary);
    ASSERT_TRUE(model.SerializeToOstream(&out));
}

QImage ball_on_grey() {
    return decode_image_file(test::data_path(QStringLiteral("ball_on_grey.png")));
}

class DamagedModel : public testing::Test {
  protected:
    // Made once: parsing and writing the model takes about a second.
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        write_with_damaged_weights(REAL_MODELS + QStringLiteral("/isnet.onnx"), damaged());
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static QString damaged() { return folder->filePath(QStringLiteral("isnet.onnx")); }

    static QTemporaryDir* folder;
};

QTemporaryDir* DamagedModel::folder = nullptr;

TEST_F(DamagedModel, TheCutOutFailsNamingTheModelAndTheSetUp) {
    ASSERT_EQ(QFileInfo(damaged()).size(), QFileInfo(REAL_MODELS + "/isnet.onnx").size());
    const test::ScopedEnvironment model_override(SEGMENTATION_MODEL_ENV,
                                                 QFile::encodeName(damaged()));
    IsNetSegmenter segmenter(QStringLiteral("/nowhere"));
    try {
        segmenter.cut_out_foreground(ball_on_grey(), nullptr);
        ADD_FAILURE() << "the damaged model's cut-out was accepted";
    } catch (const std::runtime_error& error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.contains(damaged())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("not a probability"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("scripts/fetch-model"))) << text.toStdString();
    }
}

// Both steps that cut out: the subject on a flat colour was the other silent result.
TEST_F(DamagedModel, TheBatchToolFailsThePictureWithTheToolsText) {
    QTemporaryDir dir;
    const QString input = test::write_image(dir, QStringLiteral("in.png"), ball_on_grey());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SEGMENTATION_MODEL_ENV), damaged());
    struct Case {
        const char* step;
        const char* failure;
    };
    for (const Case& c : {Case{"remove-background", "Background removal failed:\n"},
                          Case{"background-color=#0000ff", "Change background color failed:\n"}}) {
        SCOPED_TRACE(c.step);
        const QString output = dir.filePath(QStringLiteral("out.png"));
        const test::BatchRun run =
            test::run_batch({input, output, QString::fromLatin1(c.step)}, environment);
        EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.failure)))
            << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(damaged())) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("scripts/fetch-model")));
        EXPECT_FALSE(QFile::exists(output));
    }
}

// The optimised graph the set-up made, damaged the same way beside the sound model: the model is
// loaded instead, and the cut-out keeps the subject.
TEST(DamagedOptimizedGraph, IsPassedOverForTheModel) {
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("isnet.onnx"));
    ASSERT_TRUE(QFile::link(REAL_MODELS + QStringLiteral("/isnet.onnx"), model));
    ASSERT_TRUE(QFile::copy(REAL_MODELS + QStringLiteral("/isnet.optimized.checksums"),
                            optimized_record_path(model)));
    write_with_damaged_weights(REAL_MODELS + QStringLiteral("/isnet.optimized.onnx"),
                               optimized_model_path(model));
    const test::ScopedEnvironment model_override(SEGMENTATION_MODEL_ENV, QFile::encodeName(model));
    IsNetSegmenter segmenter(dir.path());
    const QImage result = segmenter.cut_out_foreground(ball_on_grey(), nullptr);
    EXPECT_GT(test::pixel(result, 160, 120).alpha(), 230);
    EXPECT_LT(test::pixel(result, 0, 0).alpha(), 20);
}

}  // namespace
}  // namespace vexlora
