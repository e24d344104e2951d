// The component with the real model (set up by `make`, i.e. scripts/fetch-model), and its
// failure when the model is missing.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "imaging/decode.h"
#include "segmentation/isnet_segmenter.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

QByteArray read_all(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(CutOut, RealModelKeepsTheSubjectAndClearsTheBackground) {
    qunsetenv(SEGMENTATION_MODEL_ENV);
    IsNetSegmenter segmenter(QStringLiteral(VEXLORA_BIN_DIR));
    ASSERT_TRUE(QFile::exists(segmenter.model_path()))
        << "no model at " << segmenter.model_path().toStdString()
        << "; run scripts/fetch-model " VEXLORA_BIN_DIR;
    const QByteArray photo = read_all(test::data_path(QStringLiteral("ball_on_grey.png")));
    const QImage input = decode_image_bytes(photo);

    const QImage result = decode_image_bytes(segmenter.cut_out_foreground(photo));

    ASSERT_EQ(result.size(), input.size());
    for (const QPoint subject : {QPoint(160, 120), QPoint(120, 100), QPoint(200, 150)}) {
        EXPECT_GT(test::pixel(result, subject.x(), subject.y()).alpha(), 230);
    }
    const int w = input.width() - 1;
    const int h = input.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
        EXPECT_LT(test::pixel(result, corner.x(), corner.y()).alpha(), 20);
    }
    // Colours are untouched, only alpha changes.
    const QColor before = test::pixel(input, 150, 110);
    const QColor after = test::pixel(result, 150, 110);
    EXPECT_EQ(before.rgb(), after.rgb());
}

TEST(CutOut, MissingModelNamesThePathAndTheSetUpCommand) {
    qputenv(SEGMENTATION_MODEL_ENV, "/nonexistent/vexlora/isnet.onnx");
    IsNetSegmenter segmenter(QStringLiteral("/nowhere"));
    const QByteArray photo = read_all(test::data_path(QStringLiteral("ball_on_grey.png")));
    try {
        segmenter.cut_out_foreground(photo);
        ADD_FAILURE() << "expected a failure";
    } catch (const std::exception& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("/nonexistent/vexlora/isnet.onnx"), std::string::npos) << text;
        EXPECT_NE(text.find("scripts/fetch-model"), std::string::npos) << text;
    }
    qunsetenv(SEGMENTATION_MODEL_ENV);
}

TEST(CutOut, CorruptModelIsAnOrdinaryFailure) {
    QTemporaryDir dir;
    const QString path = test::write_bytes(dir, QStringLiteral("isnet.onnx"), "garbage");
    qputenv(SEGMENTATION_MODEL_ENV, path.toLocal8Bit());
    IsNetSegmenter segmenter(dir.path());
    const QByteArray photo = read_all(test::data_path(QStringLiteral("ball_on_grey.png")));
    EXPECT_THROW(segmenter.cut_out_foreground(photo), std::runtime_error);
    qunsetenv(SEGMENTATION_MODEL_ENV);
}

}  // namespace
}  // namespace vexlora
