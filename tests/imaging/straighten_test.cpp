// Straighten: the picture turned about its centre, cut so that no corner is empty, with colours
// resampled premultiplied.

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "core/stop_flag.h"
#include "imaging/crop_geometry.h"
#include "imaging/straighten.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

constexpr double PI = 3.14159265358979323846;

// White, with a dark line through the centre tilted `degrees` clockwise from level.
QImage tilted_line(double degrees) {
    QImage image = test::solid(480, 360, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    const double a = degrees * PI / 180;
    const QPointF centre(240, 180);
    const QPointF reach(400 * std::cos(a), 400 * std::sin(a));
    painter.drawLine(centre - reach, centre + reach);
    painter.end();
    return image;
}

// Where the line crosses each column (the darkness-weighted mean row), over the middle of
// the picture away from the cut edges.
std::vector<double> line_rows(const QImage& image) {
    std::vector<double> rows;
    for (int x = image.width() / 5; x < image.width() * 4 / 5; ++x) {
        double weight = 0;
        double sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const double dark = 255 - test::channel(image, x, y, 0);
            weight += dark;
            sum += dark * y;
        }
        rows.push_back(sum / weight);
    }
    return rows;
}

// The line's measured tilt, in degrees (clockwise positive), by least squares.
double measured_tilt(const QImage& image) {
    const std::vector<double> rows = line_rows(image);
    double mx = 0;
    double my = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        mx += double(i);
        my += rows[i];
    }
    mx /= double(rows.size());
    my /= double(rows.size());
    double sxy = 0;
    double sxx = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        sxy += (double(i) - mx) * (rows[i] - my);
        sxx += (double(i) - mx) * (double(i) - mx);
    }
    return std::atan(sxy / sxx) * 180 / PI;
}

TEST(Straighten, ATiltedLineComesOutLevelWithNoEmptyCorner) {
    for (const double tilt : {3.0, -7.5, 20.0, -44.0}) {
        SCOPED_TRACE(tilt);
        const QImage picture = tilted_line(tilt);
        ASSERT_NEAR(measured_tilt(picture), tilt, 0.2);  // the measure itself
        const QImage result = straighten(picture, -tilt);
        EXPECT_EQ(result.size(), straightened_size(picture.size(), -tilt));
        EXPECT_NEAR(measured_tilt(result), 0.0, 0.05);
        const std::vector<double> rows = line_rows(result);
        const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
        EXPECT_LT(*high - *low, 0.5);
        // Turned about the centre: the level line passes through the result's centre.
        EXPECT_NEAR(rows[rows.size() / 2], (result.height() - 1) / 2.0, 0.5);
        EXPECT_TRUE(test::all_opaque(result));  // no corner reaches outside the picture
        // Nothing darker than the line or lighter than white came in from outside.
        EXPECT_EQ(test::pixel(result, 0, 0), QColor(Qt::white));
        EXPECT_EQ(test::pixel(result, result.width() - 1, result.height() - 1), QColor(Qt::white));
    }
}

// The cubic reproduces a linear ramp, so every pixel of the result is known: the source's ramp
// at the point the turn brings there. Odd sides and rows across many of the threads' bands
// (seams, a last odd pixel, a shift by one would all show).
TEST(Straighten, EveryPixelOfATurnedRampIsWhereTheTurnPutsIt) {
    constexpr int WIDTH = 401;
    constexpr int HEIGHT = 301;
    const auto red = [](double x) { return 20 + 0.5 * x; };
    const auto green = [](double y) { return 20 + 0.6 * y; };
    const QImage ramp = test::generated(WIDTH, HEIGHT, [&](int x, int y) {
        return QColor(int(std::lround(red(x))), int(std::lround(green(y))), 128);
    });
    for (const double degrees : {4.0, -11.5, 33.0}) {
        SCOPED_TRACE(degrees);
        const QImage result = straighten(ramp, degrees);
        const double c = std::cos(degrees * PI / 180);
        const double s = std::sin(degrees * PI / 180);
        const double cx = (result.width() - 1) / 2.0;
        const double cy = (result.height() - 1) / 2.0;
        double worst = 0;
        double total = 0;
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                // Turned clockwise: the source point lies turned back anticlockwise.
                const double sx = (WIDTH - 1) / 2.0 + c * (x - cx) + s * (y - cy);
                const double sy = (HEIGHT - 1) / 2.0 - s * (x - cx) + c * (y - cy);
                const double errors[] = {test::channel(result, x, y, 0) - red(sx),
                                         test::channel(result, x, y, 1) - green(sy),
                                         test::channel(result, x, y, 2) - 128.0,
                                         test::channel(result, x, y, 3) - 255.0};
                for (const double e : errors) {
                    worst = std::max(worst, std::abs(e));
                    total += std::abs(e);
                }
            }
        }
        EXPECT_LE(worst, 1.0);  // the source's own rounding, carried through
        EXPECT_LT(total / (4.0 * result.width() * result.height()), 0.2);
    }
}

// A cut-out's transparent side holds black colour values; mixed in straight, they would grey
// the subject's edge.
TEST(Straighten, TransparentEdgesDoNotDarken) {
    const QImage cut_out = test::generated(120, 90, [](int x, int) {
        return x < 60 ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 255);
    });
    const QImage result = straighten(cut_out, 10);
    int partial = 0;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QColor c = test::pixel(result, x, y);
            if (c.alpha() > 0) {
                EXPECT_GE(c.red(), 254) << x << "," << y << " alpha " << c.alpha();
            }
            partial += c.alpha() > 0 && c.alpha() < 255;
        }
    }
    EXPECT_GT(partial, 0);  // the turned edge is soft: alpha was resampled, and kept
}

TEST(Straighten, NoTurnGivesThePictureBackAndNoNumberIsRefused) {
    const QImage picture = test::noisy_picture(31, 17);
    EXPECT_EQ(straighten(picture, 0), picture);
    EXPECT_THROW(straighten(picture, std::nan("")), std::invalid_argument);
    EXPECT_THROW(straighten(picture, INFINITY), std::invalid_argument);
}

TEST(Straighten, StopBetweenRowsThrowsCancelled) {
    std::atomic<bool> stop{true};
    const StopFlagScope scope(&stop);
    EXPECT_THROW(straighten(test::noisy_picture(300, 300), 5), Cancelled);
}

}  // namespace
}  // namespace vexlora
