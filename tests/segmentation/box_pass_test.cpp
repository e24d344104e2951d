// The cut-out inside the user's box, with fake networks: outside the box nothing is kept
// whatever the passes say; inside, the box pass's alpha, or the automatic cut-out's where the
// rule finds it surer; the network sees the box with its margin; a kept automatic cut-out of the
// same picture is fused instead of a second pass; the result is kept as the picture's cut-out.
#include <gtest/gtest.h>

#include <QPainter>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "segmentation/box_pass.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/kept_mask.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

const cv::Size FRAME(40, 30);
const cv::Rect BOX(10, 5, 20, 15);

TEST(BoxPassFusion, OutsideTheBoxIsBackgroundWhateverThePassesSay) {
    const cv::Rect region = box_pass_region(BOX, FRAME);
    const cv::Mat seen(region.size(), CV_8U, cv::Scalar(255));
    const cv::Mat automatic(FRAME, CV_8U, cv::Scalar(255));
    for (const int surer_by : {0, 100, 256}) {
        BoxPassRule rule;
        rule.automatic_surer_by = surer_by;
        const cv::Mat mask = fused_box_pass(FRAME, BOX, seen, region, automatic, rule);
        cv::Mat outside = mask.clone();
        outside(BOX).setTo(0);
        EXPECT_EQ(cv::countNonZero(outside), 0) << surer_by;
        EXPECT_EQ(cv::countNonZero(mask(BOX) == 255), BOX.area()) << surer_by;
    }
}

TEST(BoxPassFusion, InsideTheAutomaticPassCountsOnlyWhereItIsSurerByTheRule) {
    struct Case {
        const char* name;
        int seen;
        int automatic;  // -1: the automatic pass was not run
        int surer_by;
        int expected;
    };
    const Case cases[] = {
        {"box pass alone when the rule never fuses", 128, 255, 256, 128},
        {"automatic surer of the subject", 128, 255, 0, 255},
        {"automatic surer of the background", 100, 10, 0, 10},
        {"automatic clearly surer", 128, 255, 100, 255},
        {"automatic clearly surer of background", 140, 0, 100, 0},
        {"automatic surer, but not by the margin", 200, 255, 200, 200},
        {"box pass surer", 250, 128, 0, 250},
        {"equally sure keeps the box pass", 0, 255, 0, 0},
        {"automatic not run", 128, -1, 0, 128},
    };
    const cv::Rect region = box_pass_region(BOX, FRAME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxPassRule rule;
        rule.automatic_surer_by = c.surer_by;
        const cv::Mat seen(region.size(), CV_8U, cv::Scalar(c.seen));
        const cv::Mat automatic =
            c.automatic < 0 ? cv::Mat() : cv::Mat(FRAME, CV_8U, cv::Scalar(c.automatic));
        const cv::Mat mask = fused_box_pass(FRAME, BOX, seen, region, automatic, rule);
        EXPECT_EQ(cv::countNonZero(mask(BOX) == c.expected), BOX.area());
    }
}

TEST(BoxPassRegion, HoldsTheBoxWithItsMarginWithinTheFrameAndIsNotTooLong) {
    const cv::Size frame(3000, 2000);
    for (const cv::Rect box : {cv::Rect(1000, 800, 400, 300), cv::Rect(0, 0, 3000, 2000),
                               cv::Rect(2900, 100, 100, 1800), cv::Rect(0, 1990, 3000, 10)}) {
        const cv::Rect region = box_pass_region(box, frame);
        EXPECT_EQ(region & box, box);
        EXPECT_EQ(region & cv::Rect(cv::Point(0, 0), frame), region);
        if (region.width < frame.width && region.height < frame.height) {
            EXPECT_LE(std::max(region.width, region.height),
                      2 * std::min(region.width, region.height) + 1);
        }
    }
    // 7.5 % of 400 and of 300 on each side (22.5 rounds up).
    EXPECT_EQ(box_pass_region(cv::Rect(1000, 800, 400, 300), frame), cv::Rect(970, 777, 460, 346));
}

// A network that takes every red pixel of its input for the subject, and counts its passes.
struct RedIsSubject {
    int calls = 0;
    ForwardPass pass() {
        return [this](std::vector<float>& input, int side, Cancellation*) {
            ++calls;
            std::vector<float> output(size_t(side) * size_t(side));
            for (size_t i = 0; i < output.size(); ++i) {
                output[i] = input[i] > 0.25F ? 1.0F : 0.0F;  // red 255 reads 0.496
            }
            return output;
        };
    }
};

// Two red objects on black: the box around the right one cuts out that one alone.
TEST(BoxCutOut, ABoxAroundOneOfTwoObjectsCutsOutThatOne) {
    QImage picture = test::solid(600, 300, Qt::black);
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(50, 50, 150, 200), Qt::red);
        painter.fillRect(QRect(400, 80, 120, 150), Qt::red);
    }
    RedIsSubject network;
    EdgeStage edges;
    edges.subject_colours = false;
    IsNetSegmenter segmenter(QString(), network.pass(), edges);
    const QImage cut = segmenter.cut_out_in_box(picture, QRect(380, 60, 160, 190), nullptr);
    EXPECT_EQ(network.calls, 2);  // the box pass and the automatic one
    ASSERT_EQ(cut.size(), picture.size());
    EXPECT_EQ(test::pixel(cut, 100, 150).alpha(), 0);  // the other object
    EXPECT_EQ(test::pixel(cut, 460, 150).alpha(), 255);
    EXPECT_EQ(test::pixel(cut, 390, 70).alpha(), 0);   // the box's black corner
    EXPECT_EQ(test::pixel(cut, 560, 150).alpha(), 0);  // beside the box
}

TEST(BoxCutOut, TheAutomaticPassRunsOnlyWhenTheRuleFusesIt) {
    const QImage picture = test::solid(200, 100, Qt::red);
    for (const int surer_by : {256, 40}) {
        RedIsSubject network;
        EdgeStage edges;
        edges.box.automatic_surer_by = surer_by;
        IsNetSegmenter segmenter(QString(), network.pass(), edges);
        segmenter.cut_out_in_box(picture, QRect(20, 10, 50, 40), nullptr);
        EXPECT_EQ(network.calls, surer_by > 255 ? 1 : 2) << surer_by;
    }
}

// Sure of the red pixels (1) on its first pass, unsure (0.6) on every later one: a later box
// pass shows whether the first pass's cut-out was fused in.
struct SureOnlyAtFirst {
    int calls = 0;
    ForwardPass pass() {
        return [this](std::vector<float>& input, int side, Cancellation*) {
            const float subject = calls++ == 0 ? 1.0F : 0.6F;
            std::vector<float> output(size_t(side) * size_t(side));
            for (size_t i = 0; i < output.size(); ++i) {
                output[i] = input[i] > 0.25F ? subject : 0.0F;
            }
            return output;
        };
    }
};

TEST(BoxCutOut, AKeptAutomaticCutOutIsFusedWithoutAnotherPass) {
    const QImage picture = test::solid(120, 80, Qt::red);
    auto network = std::make_shared<SureOnlyAtFirst>();
    EdgeStage edges;
    edges.subject_colours = false;
    KeptMaskSegmenter kept(std::make_shared<IsNetSegmenter>(QString(), network->pass(), edges));
    kept.cut_out_foreground(picture, nullptr);
    ASSERT_EQ(network->calls, 1);
    // A second box on the same picture (after an undo) still finds the automatic cut-out.
    for (const QRect& box : {QRect(10, 10, 30, 30), QRect(50, 20, 40, 40)}) {
        const int before = network->calls;
        const QImage boxed = kept.cut_out_in_box(picture, box, nullptr);
        EXPECT_EQ(network->calls, before + 1);  // the box pass alone
        EXPECT_EQ(test::pixel(boxed, box.center().x(), box.center().y()).alpha(), 255);
        EXPECT_EQ(test::pixel(boxed, 110, 5).alpha(), 0);
    }
}

TEST(BoxCutOut, ABoxDrawnOnTheAutomaticCutOutItselfFusesItWithoutAnotherPass) {
    QImage picture = test::solid(120, 80, Qt::black);
    QPainter(&picture).fillRect(QRect(5, 5, 60, 60), Qt::red);
    auto network = std::make_shared<SureOnlyAtFirst>();
    EdgeStage edges;
    edges.subject_colours = false;
    KeptMaskSegmenter kept(std::make_shared<IsNetSegmenter>(QString(), network->pass(), edges));
    const QImage automatic = kept.cut_out_foreground(picture, nullptr);
    const QImage boxed = kept.cut_out_in_box(automatic, QRect(10, 10, 30, 30), nullptr);
    EXPECT_EQ(network->calls, 2);
    EXPECT_EQ(test::pixel(boxed, 25, 25).alpha(), 255);
    EXPECT_EQ(test::pixel(boxed, 100, 60).alpha(), 0);
}

TEST(BoxCutOut, WithoutAKeptAutomaticCutOutTheAutomaticPassIsRun) {
    QImage picture = test::solid(120, 80, Qt::red);
    auto network = std::make_shared<RedIsSubject>();
    KeptMaskSegmenter kept(std::make_shared<IsNetSegmenter>(QString(), network->pass()));
    kept.cut_out_foreground(picture, nullptr);  // another picture's cut-out
    picture.setPixelColor(0, 0, Qt::black);
    kept.cut_out_in_box(picture, QRect(10, 10, 30, 30), nullptr);
    EXPECT_EQ(network->calls, 3);
    // A kept box cut-out is not the automatic one.
    kept.cut_out_in_box(picture, QRect(20, 20, 30, 30), nullptr);
    EXPECT_EQ(network->calls, 5);
}

TEST(BoxCutOut, TheResultIsKeptAsThePicturesCutOut) {
    const QImage picture = test::solid(120, 80, Qt::red);
    auto network = std::make_shared<RedIsSubject>();
    EdgeStage edges;
    edges.box.automatic_surer_by = 256;  // the box pass alone
    KeptMaskSegmenter kept(std::make_shared<IsNetSegmenter>(QString(), network->pass(), edges));
    const QImage boxed = kept.cut_out_in_box(picture, QRect(10, 10, 30, 30), nullptr);
    const QImage again = kept.cut_out_foreground(picture, nullptr);
    EXPECT_EQ(network->calls, 1);
    EXPECT_EQ(again, boxed);
    EXPECT_EQ(test::pixel(again, 100, 60).alpha(), 0);
}

}  // namespace
}  // namespace vexlora
