// The component with the real model (set up by `make`, i.e. scripts/fetch-model), and its
// failures when the model is missing, truncated or not a model.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/cancellation.h"
#include "imaging/codecs/decode.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/model_files.h"
#include "segmentation/network_cache.h"
#include "support/fixtures.h"
#include "support/scoped_state.h"

namespace vexlora {
namespace {

// Decodes the fixture afresh on each call, so tests that call it twice compare two separate but
// equal images.
QImage ball_on_grey() {
    return decode_image_file(test::data_path(QStringLiteral("ball_on_grey.png")));
}

// The model beside the test programs; callers hold a ScopedEnvironment that unsets the override.
IsNetSegmenter real_segmenter() {
    return IsNetSegmenter(QStringLiteral(VEXLORA_BIN_DIR));
}

// Runs the real model once and checks three things: high alpha on points of the ball, low alpha in
// the four corners, and unchanged colour wherever the mask is fully opaque or fully clear.
TEST(CutOut, RealModelKeepsTheSubjectAndClearsTheBackground) {
    // With the override variable unset, the segmenter can only find its model in the build
    // directory.
    const test::ScopedEnvironment no_override(SEGMENTATION_MODEL_ENV, std::nullopt);
    IsNetSegmenter segmenter = real_segmenter();
    // Stops here with the set-up command in the message, rather than failing later inside the
    // model load.
    ASSERT_TRUE(QFile::exists(segmenter.model_path()))
        << "no model at " << segmenter.model_path().toStdString()
        << "; run scripts/fetch-model " VEXLORA_BIN_DIR;
    const QImage input = ball_on_grey();

    const QImage result = segmenter.cut_out_foreground(input, nullptr);

    ASSERT_EQ(result.size(), input.size());
    ASSERT_EQ(result.format(), QImage::Format_RGBA8888);
    // The thresholds leave room for a confident network: above 230 of 255 counts as subject, below
    // 20 counts as background.
    for (const QPoint subject : {QPoint(160, 120), QPoint(120, 100), QPoint(200, 150)}) {
        EXPECT_GT(test::pixel(result, subject.x(), subject.y()).alpha(), 230);
    }
    // These are the last valid column and row indices, so the four points are the picture's
    // corners.
    const int w = input.width() - 1;
    const int h = input.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
        EXPECT_LT(test::pixel(result, corner.x(), corner.y()).alpha(), 20);
    }
    // Colours are untouched wherever the mask is sure (opaque or clear); only the edge's partial
    // pixels get the subject's estimated colour.
    int sure = 0;
    for (int y = 0; y < input.height(); ++y) {
        for (int x = 0; x < input.width(); ++x) {
            const int alpha = test::pixel(result, x, y).alpha();
            if (alpha == 0 || alpha == 255) {
                ++sure;
                // An ASSERT stops at the first mismatching pixel instead of flooding the log.
                // rgb() leaves alpha out of the comparison.
                ASSERT_EQ(test::pixel(input, x, y).rgb(), test::pixel(result, x, y).rgb())
                    << x << "," << y;
            }
        }
    }
    // Integer division: for example, a 100 by 80 picture needs more than 4000 sure pixels.
    EXPECT_GT(sure, input.width() * input.height() / 2);
}

TEST(CutOut, RealRunStopsWhenCancelled) {
    const test::ScopedEnvironment no_override(SEGMENTATION_MODEL_ENV, std::nullopt);
    IsNetSegmenter segmenter = real_segmenter();
    ASSERT_TRUE(QFile::exists(segmenter.model_path()));
    // Loaded here, whatever ran before, so the cancel can only meet the forward pass itself:
    // it is requested once the pass has been entered (within a minute at most).
    segmenter.load();
    // It is atomic because the forward pass writes it on this thread while the canceller thread
    // reads it.
    std::atomic<bool> pass_entered{false};
    // Wraps the real network in a ForwardPass that raises a flag on entry. The model path is
    // captured by value, so the lambda does not depend on `segmenter`.
    IsNetSegmenter watched(QStringLiteral(VEXLORA_BIN_DIR),
                           [&pass_entered, model = segmenter.model_path()](
                               std::vector<float>& input, int side, Cancellation* cancel) {
                               pass_entered = true;
                               // Goes through the shared cache, so this uses the network that
                               // `segmenter.load()` already loaded rather than loading it again.
                               return NetworkCache::instance().forward(model, input, side, cancel);
                           });
    Cancellation cancel;
    // Polls every millisecond and requests the cancel even after the minute runs out, so the join
    // below cannot hang. The later check on `pass_entered` then tells the two cases apart.
    std::thread canceller([&cancel, &pass_entered] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!pass_entered && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        cancel.request();
    });
    EXPECT_THROW(watched.cut_out_foreground(ball_on_grey(), &cancel), Cancelled);
    // Joined before `pass_entered` is read and before the thread object is destroyed, because
    // destroying a joinable std::thread terminates the program.
    canceller.join();
    EXPECT_TRUE(pass_entered);
    // The network is still usable afterwards.
    EXPECT_EQ(segmenter.cut_out_foreground(ball_on_grey(), nullptr).size(), ball_on_grey().size());
}

TEST(CutOut, ACutOutStopsAWarmUpInProgressInsteadOfWaitingForIt) {
    const test::ScopedEnvironment no_override(SEGMENTATION_MODEL_ENV, std::nullopt);
    IsNetSegmenter segmenter = real_segmenter();
    ASSERT_TRUE(QFile::exists(segmenter.model_path()));
    segmenter.load();
    Cancellation warm_up_cancel;
    // Set only when warm_up throws Cancelled. A warm-up that runs to completion leaves it false.
    std::atomic<bool> warm_up_stopped{false};
    // Captures by reference are sound here because the thread is joined before any of the captured
    // objects go out of scope.
    std::thread preload([&] {
        try {
            segmenter.warm_up(warm_up_cancel);
        } catch (const Cancelled&) {
            warm_up_stopped = true;
        }
    });
    // Waits until the cache reports a warm-up in progress, so the cut-out meets a running warm-up.
    // If the minute runs out, the test goes on and the checks below report the failure.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!NetworkCache::instance().is_warming_up() &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(segmenter.cut_out_foreground(ball_on_grey(), nullptr).size(), ball_on_grey().size());
    preload.join();
    // The test itself never requests this cancel, so the request can only have come from the
    // cut-out.
    EXPECT_TRUE(warm_up_cancel.requested());
    EXPECT_TRUE(warm_up_stopped);
    EXPECT_FALSE(NetworkCache::instance().is_warming_up());
}

// There is no model-exists check here, so Cancelled has to come before any error about the model.
TEST(CutOut, AlreadyCancelledRunDoesNotStart) {
    const test::ScopedEnvironment no_override(SEGMENTATION_MODEL_ENV, std::nullopt);
    IsNetSegmenter segmenter = real_segmenter();
    Cancellation cancel;
    cancel.request();
    EXPECT_THROW(segmenter.cut_out_foreground(ball_on_grey(), &cancel), Cancelled);
}

// Builds a temporary directory holding a link to the real model and a junk optimised graph beside
// it. The cut-out must still succeed by falling back to the plain model.
TEST(CutOut, ARefusedOptimisedGraphFallsBackToTheModel) {
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("isnet.onnx"));
    // A symbolic link avoids copying the model file. Without the link the rest of the test means
    // nothing.
    ASSERT_TRUE(QFile::link(QStringLiteral(VEXLORA_BIN_DIR "/models/isnet.onnx"), model));
    test::write_bytes(dir, QStringLiteral("isnet.optimized.onnx"), "not a graph");
    // Confirms the junk file sits exactly where the segmenter looks for the optimised graph.
    EXPECT_EQ(optimized_model_path(model), dir.filePath(QStringLiteral("isnet.optimized.onnx")));
    const test::ScopedEnvironment model_override(SEGMENTATION_MODEL_ENV, QFile::encodeName(model));
    IsNetSegmenter segmenter(dir.path());
    EXPECT_EQ(segmenter.cut_out_foreground(ball_on_grey(), nullptr).size(), ball_on_grey().size());
}

// The failure text names the bad file and the set-up command.
void expect_model_failure(const QString& model, const char* reason) {
    // Because the directory "/nowhere" holds no model, only the override can be tried.
    const test::ScopedEnvironment model_override(SEGMENTATION_MODEL_ENV, QFile::encodeName(model));
    IsNetSegmenter segmenter(QStringLiteral("/nowhere"));
    try {
        segmenter.cut_out_foreground(ball_on_grey(), nullptr);
        ADD_FAILURE() << "expected a failure for " << reason;
    } catch (const Cancelled&) {
        ADD_FAILURE() << "a failure is not a cancellation";
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.contains(model)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("scripts/fetch-model"))) << text.toStdString();
    }
}

// Covers three bad models: a path that does not exist, seven bytes of text, and the first 4 MiB (4
// << 20 = 4194304 bytes) of the real model.
TEST(CutOut, MissingTruncatedOrForeignModelsAreOrdinaryFailures) {
    QTemporaryDir dir;
    expect_model_failure(dir.filePath(QStringLiteral("absent.onnx")), "is missing");
    expect_model_failure(test::write_bytes(dir, QStringLiteral("junk.onnx"), "garbage"),
                         "could not be loaded");
    QFile real(QStringLiteral(VEXLORA_BIN_DIR "/models/isnet.onnx"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    expect_model_failure(
        test::write_bytes(dir, QStringLiteral("truncated.onnx"), real.read(4 << 20)),
        "could not be loaded");
}

}  // namespace
}  // namespace vexlora
