// The component's own pre- and post-processing, pinned with a deterministic fake network at the
// real input size: what goes in (plane order, scaling) and what comes out (mask resize, alpha).
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "segmentation/isnet_segmenter.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

constexpr int SIDE = SEGMENTATION_INPUT_SIZE;
constexpr size_t PLANE = static_cast<size_t>(SIDE) * SIDE;

// Left half of the network's output certain (1.0), right half 0.2.
std::vector<float> halves() {
    std::vector<float> output(PLANE);
    for (size_t i = 0; i < PLANE; ++i) {
        output[i] = static_cast<int>(i % SIDE) < SIDE / 2 ? 1.0F : 0.2F;
    }
    return output;
}

struct RecordingNetwork {
    std::vector<float> input;
    int side = 0;
    std::vector<float> output = halves();

    ForwardPass pass() {
        return [this](std::vector<float>& tensor, int s, Cancellation*) {
            input = tensor;
            side = s;
            return output;
        };
    }
};

TEST(IsNetPipeline, InputIsRgbPlanesScaledAroundMidGreyAlphaLeftOut) {
    RecordingNetwork network;
    IsNetSegmenter segmenter(QString(), network.pass(), EdgeStage::published_pipeline());
    segmenter.cut_out_foreground(test::solid(4, 2, QColor(0, 128, 255, 77)), nullptr);

    ASSERT_EQ(network.side, SIDE);
    ASSERT_EQ(network.input.size(), 3 * PLANE);
    // A uniform picture stays uniform when stretched; each plane holds (v - 128) / 256.
    const float expected[] = {-0.5F, 0.0F, 127.0F / 256.0F};
    for (size_t c = 0; c < 3; ++c) {
        for (const size_t i : {size_t(0), PLANE / 2 + 7, PLANE - 1}) {
            EXPECT_FLOAT_EQ(network.input[c * PLANE + i], expected[c]) << "plane " << c;
        }
    }
}

TEST(IsNetPipeline, MaskIsResizedToThePictureAndBecomesItsAlpha) {
    RecordingNetwork network;
    IsNetSegmenter segmenter(QString(), network.pass(), EdgeStage::published_pipeline());
    const QImage result =
        segmenter.cut_out_foreground(test::solid(4, 2, QColor(10, 20, 30, 200)), nullptr);

    ASSERT_EQ(result.size(), QSize(4, 2));
    // 1024 -> 4 columns samples the centres 127.5, 383.5 (left half) and 639.5, 895.5 (right).
    const int alpha[] = {255, 255, 51, 51};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(test::pixel(result, x, y), QColor(10, 20, 30, alpha[x])) << x << ',' << y;
        }
    }
}

TEST(IsNetPipeline, AnOutputOfTheWrongSizeIsAFailureNotAReadPastTheEnd) {
    RecordingNetwork network;
    network.output.resize(PLANE / 4);
    IsNetSegmenter segmenter(QString(), network.pass(), EdgeStage::published_pipeline());
    EXPECT_THROW(segmenter.cut_out_foreground(test::solid(4, 2, Qt::red), nullptr),
                 std::runtime_error);
}

}  // namespace
}  // namespace vexlora
