// The subject's box: its reading ("X,Y,W,H") and the refusal of a box that is not wholly within
// the picture, which names the picture's size before any cut-out runs.
#include <gtest/gtest.h>

#include <QString>
#include <limits>

#include "segmentation/segmenter.h"
#include "support/fixtures.h"
#include "tools/background.h"
#include "tools/parameter_values.h"

namespace vexlora {
namespace {

// Spaces around the parts are allowed. A value too large for qint64 saturates to its maximum
// instead of being refused.
TEST(SubjectBoxReading, ReadsLeftTopWidthHeight) {
    struct Case {
        const char* text;
        PixelRectangle expected;
    };
    const qint64 most = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {"10,20,300,400", {10, 20, 300, 400}},
        {" 0 , 0 ,1, 1 ", {0, 0, 1, 1}},
        {"99999999999999999999,0,1,1", {most, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_box_rectangle(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(SubjectBoxReading, RefusesWhatIsNoBox) {
    // Refused: wrong part counts, a negative or decimal value, another notation, letters, and a
    // zero width or height.
    for (const char* text : {"", "10,20,300", "10,20,300,400,5", "-1,0,5,5", "1.5,0,5,5",
                             "300x400+10+20", "a,b,c,d", "1,2,0,4", "1,2,3,0"}) {
        EXPECT_THROW(parse_box_rectangle(QString::fromLatin1(text)), ParameterValueError) << text;
    }
}

// Returns the picture unchanged and counts passes, so a test can tell whether a cut-out ran at
// all.
class CountingSegmenter : public ForegroundSegmenter {
  public:
    int calls = 0;
    QImage cut_out_foreground(const QImage& picture, Cancellation*) override {
        ++calls;
        return picture;
    }
};

TEST(SubjectBox, ABoxNotWithinThePictureIsRefusedNamingItsSize) {
    const QImage picture = test::solid(60, 40, Qt::red);
    const qint64 most = std::numeric_limits<qint64>::max();
    // Overflow right (50 + 11 = 61 > 60), overflow bottom (35 + 6 = 41 > 40), a left edge at 60,
    // and boxes whose left plus width would exceed qint64 must all be refused.
    for (const PixelRectangle box :
         {PixelRectangle{50, 0, 11, 10}, PixelRectangle{0, 35, 10, 6}, PixelRectangle{60, 0, 1, 1},
          PixelRectangle{most, 0, 1, 1}, PixelRectangle{0, 0, most, most}}) {
        CountingSegmenter segmenter;
        try {
            cut_out_in_box(segmenter, picture, box);
            ADD_FAILURE() << "accepted " << box.left << "," << box.top;
        } catch (const std::invalid_argument& error) {
            // The message must carry the picture's size, written with the multiplication sign.
            EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("60 × 40")), -1)
                << error.what();
        }
        // A count of 0 shows the check runs before any cut-out pass.
        EXPECT_EQ(segmenter.calls, 0);
    }
}

// A component without a box pass of its own cuts out as ever and clears the outside of the box.
TEST(SubjectBox, ByDefaultTheOutsideOfTheBoxIsCleared) {
    const QImage picture = test::solid(60, 40, Qt::red);
    CountingSegmenter segmenter;
    // The box covers x 10..29 and y 5..34. Its corners stay red, while x 30, x 9 and y 35 lie just
    // outside and become transparent.
    const QImage cut = cut_out_in_box(segmenter, picture, PixelRectangle{10, 5, 20, 30});
    EXPECT_EQ(test::pixel(cut, 10, 5), QColor(Qt::red));
    EXPECT_EQ(test::pixel(cut, 29, 34), QColor(Qt::red));
    EXPECT_EQ(test::pixel(cut, 30, 20).alpha(), 0);
    EXPECT_EQ(test::pixel(cut, 9, 20).alpha(), 0);
    EXPECT_EQ(test::pixel(cut, 15, 35).alpha(), 0);
}

TEST(SubjectBox, ByDefaultAKnownAutomaticCutOutIsUsedWithoutAnother) {
    const QImage picture = test::solid(60, 40, Qt::red);
    const QImage automatic = test::solid(60, 40, Qt::blue);
    CountingSegmenter segmenter;
    // Given a known automatic cut-out in blue, the result takes blue inside the box without a new
    // pass, and outside the box is cleared.
    const QImage cut = segmenter.cut_out_in_box(picture, QRect(10, 5, 20, 30), nullptr, automatic);
    EXPECT_EQ(segmenter.calls, 0);
    EXPECT_EQ(test::pixel(cut, 15, 10), QColor(Qt::blue));
    EXPECT_EQ(test::pixel(cut, 40, 10).alpha(), 0);
}

}  // namespace
}  // namespace vexlora
