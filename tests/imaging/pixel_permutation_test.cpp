// Quarter turns, flips and the eight orientation tags: every pixel moved exactly where the
// change puts it, on pictures small enough to read and large enough to cross the kernel's tiles.

#include <gtest/gtest.h>

#include <QTransform>
#include <atomic>
#include <vector>

#include "core/stop_flag.h"
#include "imaging/flip.h"
#include "imaging/orientation.h"
#include "imaging/quarter_turn.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

// A 3 × 2 picture whose six pixels are told apart by their red value, 'A'..'F':
//   A B C
//   D E F
// with a different alpha each, so alpha is seen to travel with its pixel.
QImage lettered() {
    return test::generated(3, 2, [](int x, int y) {
        const int letter = 'A' + y * 3 + x;
        return QColor(letter, 255 - letter, 7 * x + y, 200 + 10 * x + y);
    });
}

// The picture's letters row by row, "DA/EB/FC".
std::string layout(const QImage& image) {
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0) {
            text += '/';
        }
        for (int x = 0; x < image.width(); ++x) {
            text += char(test::pixel(image, x, y).red());
        }
    }
    return text;
}

// Every pixel of `result` equals, in all four channels, the pixel of `source` the layout
// names (the letters place them; this checks the rest of each pixel came along).
void expect_whole_pixels_moved(const QImage& source, const QImage& result) {
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const int letter = test::pixel(result, x, y).red() - 'A';
            EXPECT_EQ(test::pixel(result, x, y).rgba64(),
                      test::pixel(source, letter % 3, letter / 3).rgba64());
        }
    }
}

TEST(OrientationTags, EachTagGivesItsLayout) {
    const struct {
        int tag;
        const char* expected;
    } cases[] = {
        {0, "ABC/DEF"},   // not a tag: unchanged
        {1, "ABC/DEF"},   // upright as stored
        {2, "CBA/FED"},   // mirrored left to right
        {3, "FED/CBA"},   // turned 180°
        {4, "DEF/ABC"},   // mirrored top to bottom
        {5, "AD/BE/CF"},  // transposed
        {6, "DA/EB/FC"},  // turned 90° clockwise
        {7, "FC/EB/DA"},  // transversed
        {8, "CF/BE/AD"},  // turned 90° counter-clockwise
        {9, "ABC/DEF"},   // no camera writes it: unchanged
    };
    const QImage source = lettered();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const QImage result = apply_orientation(source, c.tag);
        EXPECT_EQ(result.format(), WORKING_FORMAT);
        EXPECT_EQ(layout(result), c.expected);
        expect_whole_pixels_moved(source, result);
    }
}

TEST(QuarterTurns, TurnsAndFlipsGiveTheirLayouts) {
    const QImage source = lettered();
    EXPECT_EQ(layout(turn_clockwise(source, QuarterTurn::Clockwise90)), "DA/EB/FC");
    EXPECT_EQ(layout(turn_clockwise(source, QuarterTurn::Clockwise180)), "FED/CBA");
    EXPECT_EQ(layout(turn_clockwise(source, QuarterTurn::Clockwise270)), "CF/BE/AD");
    EXPECT_EQ(layout(flip(source, FlipAxis::Horizontal)), "CBA/FED");
    EXPECT_EQ(layout(flip(source, FlipAxis::Vertical)), "DEF/ABC");
    expect_whole_pixels_moved(source, turn_clockwise(source, QuarterTurn::Clockwise90));
}

// Sizes around the kernel's 16-row and 64-column tiles, and single rows and columns.
std::vector<QImage> awkward_pictures() {
    return {test::noisy_picture(131, 77), test::noisy_picture(64, 16), test::noisy_picture(1, 97),
            test::noisy_picture(203, 1), test::noisy_picture(1, 1)};
}

TEST(QuarterTurns, FourRightTurnsOrTwoFlipsGiveThePictureBack) {
    for (const QImage& source : awkward_pictures()) {
        SCOPED_TRACE(source.width());
        QImage turned = source;
        for (int i = 0; i < 4; ++i) {
            turned = turn_clockwise(turned, QuarterTurn::Clockwise90);
            EXPECT_EQ(turned.size(), i % 2 == 0 ? source.size().transposed() : source.size());
        }
        EXPECT_EQ(turned, source);
        EXPECT_EQ(flip(flip(source, FlipAxis::Horizontal), FlipAxis::Horizontal), source);
        EXPECT_EQ(flip(flip(source, FlipAxis::Vertical), FlipAxis::Vertical), source);
        EXPECT_EQ(turn_clockwise(turn_clockwise(source, QuarterTurn::Clockwise90),
                                 QuarterTurn::Clockwise270),
                  source);
    }
}

// Qt's own exact turns and mirrors agree pixel for pixel on pictures that cross tiles.
TEST(QuarterTurns, AgreeWithQtsExactTurnsAndMirrors) {
    for (const QImage& source : awkward_pictures()) {
        SCOPED_TRACE(source.width());
        for (const int degrees : {90, 180, 270}) {
            SCOPED_TRACE(degrees);
            const QImage expected = source.transformed(QTransform().rotate(degrees));
            EXPECT_EQ(turn_clockwise(source, QuarterTurn(degrees)), expected);
        }
        EXPECT_EQ(flip(source, FlipAxis::Horizontal), source.mirrored(true, false));
        EXPECT_EQ(flip(source, FlipAxis::Vertical), source.mirrored(false, true));
        // Tags 5 and 7 are a turn and a mirror in one pass.
        EXPECT_EQ(apply_orientation(source, 5),
                  source.transformed(QTransform().rotate(90)).mirrored(true, false));
        EXPECT_EQ(apply_orientation(source, 7),
                  source.transformed(QTransform().rotate(90)).mirrored(false, true));
    }
}

TEST(QuarterTurns, AnyPictureFormatIsTurnedAsItsWorkingImage) {
    const QImage source = test::noisy_picture(20, 9);
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(turn_clockwise(argb, QuarterTurn::Clockwise90),
              turn_clockwise(source, QuarterTurn::Clockwise90));
}

TEST(QuarterTurns, StopBetweenRowsThrowsCancelled) {
    std::atomic<bool> stop{true};
    const StopFlagScope scope(&stop);
    const QImage source = test::noisy_picture(300, 300);
    EXPECT_THROW(turn_clockwise(source, QuarterTurn::Clockwise90), Cancelled);
    EXPECT_THROW(flip(source, FlipAxis::Horizontal), Cancelled);
    EXPECT_THROW(apply_orientation(source, 6), Cancelled);
}

}  // namespace
}  // namespace vexlora
