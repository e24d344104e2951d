// The matting stage: the closed-form solve on small pictures whose true alpha is known (a soft
// edge between two colours is recovered; the seeds stay exactly 0 or 1; a cancel stops the
// iterations; nothing unknown is nothing to do), and the trimap's seed rule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "core/cancellation.h"
#include "segmentation/closed_form_matting.h"
#include "segmentation/matting_stage.h"
#include "segmentation/matting_trimap.h"

namespace vexlora {
namespace {

const cv::Vec3f SUBJECT(0.9F, 0.2F, 0.1F);
const cv::Vec3f BACKDROP(0.1F, 0.3F, 0.8F);

// A true alpha: a soft edge `soft` pixels wide across the picture, at column `edge`, at
// `angle` degrees from the vertical.
cv::Mat soft_edge(const cv::Size& size, double edge, double soft, double angle) {
    cv::Mat alpha(size, CV_32F);
    const double c = std::cos(angle * CV_PI / 180);
    const double s = std::sin(angle * CV_PI / 180);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const double along = (x - edge) * c + (y - size.height / 2.0) * s;
            alpha.at<float>(y, x) = float(std::clamp(0.5 - along / soft, 0.0, 1.0));
        }
    }
    return alpha;
}

// The subject over the backdrop by `alpha`.
cv::Mat composite(const cv::Mat& alpha) {
    cv::Mat colours(alpha.size(), CV_32FC3);
    for (int y = 0; y < alpha.rows; ++y) {
        for (int x = 0; x < alpha.cols; ++x) {
            const float a = alpha.at<float>(y, x);
            colours.at<cv::Vec3f>(y, x) = a * SUBJECT + (1 - a) * BACKDROP;
        }
    }
    return colours;
}

// Known where the true alpha is 0 or 1 farther than `band` pixels from any partial pixel.
cv::Mat trimap_around(const cv::Mat& alpha, int band) {
    cv::Mat partial = (alpha > 0) & (alpha < 1);
    cv::dilate(partial, partial, cv::Mat(), cv::Point(-1, -1), band);
    cv::Mat trimap(alpha.size(), CV_8U, cv::Scalar(UNKNOWN));
    trimap.setTo(255, (alpha >= 1) & ~partial);
    trimap.setTo(0, (alpha <= 0) & ~partial);
    return trimap;
}

struct SoftEdgeCase {
    const char* name;
    double soft;
    double angle;
};

class ClosedFormSoftEdge : public testing::TestWithParam<SoftEdgeCase> {};

TEST_P(ClosedFormSoftEdge, RecoversTheTrueAlphaFromAFlatGuess) {
    const cv::Mat truth = soft_edge(cv::Size(64, 48), 30, GetParam().soft, GetParam().angle);
    const cv::Mat trimap = trimap_around(truth, 4);
    ClosedFormReport report;
    const cv::Mat alpha =
        closed_form_alpha(composite(truth), trimap, cv::Mat(), ClosedFormRule{}, nullptr, &report);
    EXPECT_GT(report.unknowns, 0);
    EXPECT_LE(report.relative_residual, 1e-6);
    double worst = 0;
    cv::minMaxLoc(cv::abs(alpha - truth), nullptr, &worst);
    EXPECT_LT(worst, 0.02) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Edges, ClosedFormSoftEdge,
                         testing::Values(SoftEdgeCase{"sharp", 1, 0}, SoftEdgeCase{"soft", 8, 0},
                                         SoftEdgeCase{"slanted", 6, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosedForm, KeepsTheSeedsExactlyZeroOrOne) {
    const cv::Mat truth = soft_edge(cv::Size(40, 30), 20, 6, 10);
    const cv::Mat trimap = trimap_around(truth, 3);
    // A guess that disagrees with every seed.
    cv::Mat guess(truth.size(), CV_32F, cv::Scalar(0.5));
    const cv::Mat alpha =
        closed_form_alpha(composite(truth), trimap, guess, ClosedFormRule{}, nullptr);
    EXPECT_EQ(cv::countNonZero((trimap == 255) & (alpha != 1.0F)), 0);
    EXPECT_EQ(cv::countNonZero((trimap == 0) & (alpha != 0.0F)), 0);
    EXPECT_EQ(cv::countNonZero((alpha < 0) | (alpha > 1)), 0);
}

TEST(ClosedForm, WithNothingUnknownReturnsTheTrimap) {
    cv::Mat trimap(20, 20, CV_8U, cv::Scalar(0));
    trimap(cv::Rect(5, 5, 10, 10)).setTo(255);
    ClosedFormReport report;
    const cv::Mat alpha = closed_form_alpha(composite(cv::Mat(20, 20, CV_32F, cv::Scalar(0))),
                                            trimap, cv::Mat(), ClosedFormRule{}, nullptr, &report);
    EXPECT_EQ(report.unknowns, 0);
    cv::Mat expected;
    trimap.convertTo(expected, CV_32F, 1.0 / 255);
    EXPECT_EQ(cv::countNonZero(alpha != expected), 0);
}

TEST(ClosedForm, ACancelStopsTheIterations) {
    // A solve that would run for minutes: no tolerance is ever met, and many iterations.
    cv::Mat truth = soft_edge(cv::Size(300, 300), 150, 120, 30);
    cv::Mat noise(truth.size(), CV_32F);
    cv::randu(noise, -0.2, 0.2);
    truth = cv::min(cv::max(truth + noise, 0), 1);
    cv::Mat trimap(truth.size(), CV_8U, cv::Scalar(UNKNOWN));
    trimap.col(0).setTo(255);
    trimap.col(299).setTo(0);
    ClosedFormRule endless;
    endless.tolerance = 0;
    endless.most_iterations = 100000000;
    Cancellation cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel.request();
    });
    EXPECT_THROW(closed_form_alpha(composite(truth), trimap, cv::Mat(), endless, &cancel),
                 Cancelled);
    canceller.join();
}

TEST(ClosedForm, ACancelAskedBeforeStopsTheStage) {
    cv::Mat photo(60, 80, CV_8UC4, cv::Scalar(20, 60, 200, 255));
    photo(cv::Rect(20, 15, 40, 30)).setTo(cv::Scalar(230, 50, 20, 255));
    cv::Mat mask = cv::Mat::zeros(photo.size(), CV_8U);
    mask(cv::Rect(18, 13, 44, 34)).setTo(150);
    mask(cv::Rect(24, 19, 32, 22)).setTo(255);
    Cancellation cancel;
    cancel.request();
    EXPECT_THROW(matte_unsure_regions(photo, mask, std::nullopt, MattingRule{}, &cancel),
                 Cancelled);
}

// The stage on a picture whose cut-out is unsure of a wide band round a soft-edged subject.
struct StageCase {
    const char* name;
    bool in_box;
};

class MattingStage : public testing::TestWithParam<StageCase> {};

TEST_P(MattingStage, DecidesTheUnsureBandFromTheColours) {
    const cv::Size size(300, 220);
    cv::Mat truth(size, CV_32F, cv::Scalar(0));
    cv::ellipse(truth, cv::Point(150, 110), cv::Size(70, 50), 0, 0, 360, cv::Scalar(1), -1,
                cv::LINE_AA);
    cv::GaussianBlur(truth, truth, cv::Size(0, 0), 1.5);
    cv::Mat photo;
    composite(truth).convertTo(photo, CV_8UC3, 255);
    cv::cvtColor(photo, photo, cv::COLOR_RGB2RGBA);
    // The "network": the true alpha blurred far wider, so a broad band is half-sure.
    cv::Mat unsure;
    cv::GaussianBlur(truth, unsure, cv::Size(0, 0), 8);
    cv::Mat mask;
    unsure.convertTo(mask, CV_8U, 255);
    const auto sad = [&](const cv::Mat& m) {
        cv::Mat a;
        m.convertTo(a, CV_32F, 1.0 / 255);
        return cv::norm(a - truth, cv::NORM_L1);
    };
    const double before = sad(mask);
    MattingRule rule;
    rule.reference_width = size.width;  // the rule's distances at this picture's size
    std::optional<cv::Rect> box;
    if (GetParam().in_box) {
        box = cv::Rect(60, 40, 180, 140);
        rule.interior_holes = true;
    }
    MattingReport report;
    matte_unsure_regions(photo, mask, box, rule, nullptr, &report);
    EXPECT_GT(report.unknown_pixels, 0);
    EXPECT_LT(sad(mask), 0.25 * before) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Paths, MattingStage,
                         testing::Values(StageCase{"automatic", false}, StageCase{"box", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MattingStage, WithoutASubjectLeavesTheMask) {
    cv::Mat photo(40, 40, CV_8UC4, cv::Scalar(10, 200, 30, 255));
    cv::Mat mask(40, 40, CV_8U, cv::Scalar(40));
    const cv::Mat before = mask.clone();
    matte_unsure_regions(photo, mask, std::nullopt, MattingRule{}, nullptr);
    EXPECT_EQ(cv::countNonZero(mask != before), 0);
}

TEST(SeedRule, KeepsThinPartsAndLeavesTheRimUnknown) {
    cv::Mat alpha = cv::Mat::zeros(80, 80, CV_8U);
    alpha(cv::Rect(10, 10, 40, 40)).setTo(255);  // a body ...
    alpha(cv::Rect(60, 5, 3, 70)).setTo(255);    // ... and a twig thinner than the radius
    cv::Mat seeds = side_seeds(alpha, SeedRule{});
    // Deep inside the body, and the twig's middle row of pixels.
    EXPECT_EQ(seeds.at<uchar>(30, 30), 255);
    EXPECT_EQ(seeds.at<uchar>(40, 61), 255);
    // The body's rim is left to the solve.
    EXPECT_EQ(seeds.at<uchar>(10, 30), 0);
    EXPECT_EQ(seeds.at<uchar>(30, 11), 0);
}

}  // namespace
}  // namespace vexlora
