// The subject's colour at its edge (blur fusion): a two-colour edge whose answer is known, the
// pixels it must not touch, and the tiling against the method computed on the whole picture.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imaging/subject_colours.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

const QColor SUBJECT(200, 30, 40);
const QColor BACKDROP(20, 90, 220);

// A red subject on the left over a blue backdrop, mixed by α falling from 255 to 0 across
// columns [left, left + ramp): the photo shows α·F + (1 − α)·B there.
QImage two_colour_edge(int width, int height, int left, int ramp) {
    return test::generated(width, height, [=](int x, int) {
        const double a = std::clamp(1.0 - double(x - left + 1) / (ramp + 1), 0.0, 1.0);
        const auto mix = [a](int f, int b) { return int(std::lround(a * f + (1 - a) * b)); };
        return QColor(mix(SUBJECT.red(), BACKDROP.red()), mix(SUBJECT.green(), BACKDROP.green()),
                      mix(SUBJECT.blue(), BACKDROP.blue()), int(std::lround(a * 255)));
    });
}

int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

TEST(SubjectColours, AMixedEdgeGetsTheSubjectsColourBack) {
    // The edge crosses a tile border (128), so neighbouring tiles must agree.
    const QImage photo = two_colour_edge(300, 40, 125, 6);
    const QImage estimated = with_subject_colours(photo);
    // What a composite shows of the colour is α·F: its error there, and the colour itself where
    // the subject dominates.
    double worst_shown = 0;
    double worst_shown_before = 0;
    int worst_dominant = 0;
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 125; x < 131; ++x) {
            const QColor before = test::pixel(photo, x, y);
            ASSERT_GT(before.alpha(), 0);
            ASSERT_LT(before.alpha(), 255);
            const QColor after = test::pixel(estimated, x, y);
            EXPECT_EQ(after.alpha(), before.alpha());
            const double a = before.alpha() / 255.0;
            worst_shown = std::max(worst_shown, a * distance(after, SUBJECT));
            worst_shown_before = std::max(worst_shown_before, a * distance(before, SUBJECT));
            if (before.alpha() >= 128) {
                worst_dominant = std::max(worst_dominant, distance(after, SUBJECT));
            }
        }
    }
    EXPECT_GT(worst_shown_before, 40.0);  // the photo's own colours carry the backdrop
    EXPECT_LE(worst_shown, 4.0);
    EXPECT_LE(worst_dominant, 6);
}

TEST(SubjectColours, OpaqueAndClearPixelsKeepTheirColoursExactly) {
    QImage photo = test::noisy_picture(260, 150);
    // Alpha: opaque and clear blocks with a few partial pixels between them.
    for (int y = 0; y < photo.height(); ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < photo.width(); ++x) {
            row[4 * x + 3] = x < 100   ? 255
                             : x < 104 ? uchar(60 * (x - 99))
                                       : (y % 50 < 3 ? 128 : 0);
        }
    }
    const QImage estimated = with_subject_colours(photo);
    int changed = 0;
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            const QColor before = test::pixel(photo, x, y);
            const QColor after = test::pixel(estimated, x, y);
            ASSERT_EQ(after.alpha(), before.alpha()) << x << "," << y;
            if (before.alpha() == 0 || before.alpha() == 255) {
                ASSERT_EQ(after, before) << x << "," << y;
            } else if (after != before) {
                ++changed;
            }
        }
    }
    EXPECT_GT(changed, 0);
    // Without partial pixels nothing at all changes.
    photo.fill(QColor(1, 2, 3, 255));
    EXPECT_EQ(with_subject_colours(photo), photo);
}

// The method on the whole picture at once, as published.
cv::Mat whole_picture_estimate(const QImage& cut_out, const BlurFusionWindows& windows) {
    cv::Mat rgb;
    cv::cvtColor(const_mat_view(cut_out), rgb, cv::COLOR_RGBA2RGB);
    cv::Mat image;
    rgb.convertTo(image, CV_32FC3, 1.0 / 255.0);
    cv::Mat alpha1;
    cv::extractChannel(const_mat_view(cut_out), alpha1, 3);
    cv::Mat a1;
    alpha1.convertTo(a1, CV_32F, 1.0 / 255.0);
    cv::Mat a;
    cv::merge(std::vector<cv::Mat>{a1, a1, a1}, a);
    cv::Mat f = image.clone();
    cv::Mat b = image.clone();
    for (const int window : {windows.large, windows.small}) {
        const cv::Size box(window, window);
        cv::Mat ma;
        cv::Mat mfa;
        cv::Mat mb;
        cv::blur(a, ma, box);
        cv::blur(f.mul(a), mfa, box);
        cv::blur(b.mul(cv::Scalar::all(1) - a), mb, box);
        const cv::Mat fh = mfa / (ma + cv::Scalar::all(1e-5));
        const cv::Mat bh = mb / (cv::Scalar::all(1 + 1e-5) - ma);
        const cv::Mat next = fh + a.mul(image - a.mul(fh) - (cv::Scalar::all(1) - a).mul(bh));
        cv::min(cv::max(next, 0.0), 1.0, f);
        b = bh;
    }
    cv::Mat out;
    f.convertTo(out, CV_8UC3, 255.0);
    return out;
}

TEST(SubjectColours, TilesAgreeWithTheWholePictureComputedAtOnce) {
    QImage photo = test::noisy_picture(420, 300, 11);
    // A soft-edged disc across several tiles, and the picture's borders inside the windows.
    for (int y = 0; y < photo.height(); ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < photo.width(); ++x) {
            const double r = std::hypot(x - 200.0, y - 140.0);
            row[4 * x + 3] = uchar(std::clamp(int(std::lround((150 - r) * 255 / 12)), 0, 255));
        }
    }
    const BlurFusionWindows windows{40, 6};
    const QImage estimated = with_subject_colours(photo, windows);
    const cv::Mat reference = whole_picture_estimate(photo, windows);
    int worst = 0;
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            const int a = photo.constScanLine(y)[4 * x + 3];
            if (a == 0 || a == 255) {
                continue;
            }
            const auto expected = reference.at<cv::Vec3b>(y, x);
            const uchar* got = estimated.constScanLine(y) + 4 * x;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(int(got[c]) - int(expected[c])));
            }
        }
    }
    EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace vexlora
