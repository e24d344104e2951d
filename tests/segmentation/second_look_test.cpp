// The second look at the subject, with a fake network that tells the subject by its colour: when
// the second pass runs, how the two masks are fused, what faint alpha is cleared, and that a
// cancel between the passes stops the cut-out.
#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

#include "core/cancellation.h"
#include "segmentation/isnet_segmenter.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

const QColor SUBJECT(255, 0, 0);
const QColor RIM(200, 0, 0);    // the part the network is unsure of
const QColor FAINT(150, 0, 0);  // what the network half takes for a subject, on every pass
const QColor BACKDROP(128, 0, 0);

// Reads the red plane of the input, (v − 128) / 256: the subject is certain, its rim is 0.4 on
// the first pass and `rim_again` on later ones (where `subject_again` is the subject's), the
// faint parts 0.15.
struct FakeNetwork {
    float rim_again = 0.2F;
    float subject_again = 1.0F;
    int calls = 0;
    Cancellation* cancel_after_first = nullptr;

    ForwardPass pass() {
        return [this](std::vector<float>& input, int side, Cancellation*) {
            const bool first = calls++ == 0;
            std::vector<float> output(size_t(side) * size_t(side));
            for (size_t i = 0; i < output.size(); ++i) {
                const float red = input[i];
                output[i] = red > 0.4F    ? (first ? 1.0F : subject_again)
                            : red > 0.15F ? (first ? 0.4F : rim_again)
                            : red > 0.05F ? 0.15F
                                          : 0.0F;
            }
            if (cancel_after_first) {
                cancel_after_first->request();
            }
            return output;
        };
    }
};

// A subject with a 40-pixel rim, on a backdrop.
QImage photo(QSize size, QRect subject) {
    QImage picture = test::solid(size.width(), size.height(), BACKDROP);
    QPainter painter(&picture);
    painter.fillRect(subject.adjusted(-40, -40, 40, 40), RIM);
    painter.fillRect(subject, SUBJECT);
    return picture;
}

const QSize FRAME(3000, 2000);
const QRect SMALL_SUBJECT(1200, 800, 600, 400);

EdgeStage masks_only() {
    EdgeStage edges;
    edges.subject_colours = false;
    return edges;
}

TEST(SecondLook, ASmallSubjectIsLookedAtAgainAndFusedOnlyWhereTheFirstPassWasUnsure) {
    FakeNetwork network;
    IsNetSegmenter segmenter(QString(), network.pass(), masks_only());
    const QImage result = segmenter.cut_out_foreground(photo(FRAME, SMALL_SUBJECT), nullptr);
    EXPECT_EQ(network.calls, 2);
    EXPECT_EQ(test::pixel(result, 1500, 1000).alpha(), 255);  // sure subject: the first pass
    EXPECT_EQ(test::pixel(result, 100, 100).alpha(), 0);      // sure backdrop
    EXPECT_EQ(test::pixel(result, 1180, 1000).alpha(), 51);   // unsure rim: the second's 0.2
    EXPECT_EQ(test::pixel(result, 1500, 1220).alpha(), 51);
}

TEST(SecondLook, ASecondPassThatContradictsTheSureSubjectIsIgnored) {
    FakeNetwork network;
    network.subject_again = 0.0F;  // sees another subject
    IsNetSegmenter segmenter(QString(), network.pass(), masks_only());
    const QImage result = segmenter.cut_out_foreground(photo(FRAME, SMALL_SUBJECT), nullptr);
    EXPECT_EQ(network.calls, 2);
    EXPECT_EQ(test::pixel(result, 1500, 1000).alpha(), 255);
    EXPECT_EQ(test::pixel(result, 1180, 1000).alpha(), 102);  // the first pass's 0.4
}

TEST(SecondLook, ASecondPassThatMovesTheSubjectsOutlineIsIgnored) {
    FakeNetwork network;
    network.rim_again = 1.0F;  // takes the whole rim for the subject
    IsNetSegmenter segmenter(QString(), network.pass(), masks_only());
    const QImage result = segmenter.cut_out_foreground(photo(FRAME, SMALL_SUBJECT), nullptr);
    EXPECT_EQ(network.calls, 2);
    EXPECT_EQ(test::pixel(result, 1180, 1000).alpha(), 102);
}

TEST(SecondLook, AWideLowSubjectAcrossTheFrameIsLookedAtAgain) {
    FakeNetwork network;
    IsNetSegmenter segmenter(QString(), network.pass(), masks_only());
    const QImage result =
        segmenter.cut_out_foreground(photo(FRAME, QRect(400, 900, 2000, 200)), nullptr);
    EXPECT_EQ(network.calls, 2);
    EXPECT_EQ(test::pixel(result, 1500, 880).alpha(), 51);
}

TEST(SecondLook, AnElongatedBoxGrowsAlongItsShortSideInsideTheFrame) {
    struct Case {
        const char* name;
        cv::Rect subject;
        cv::Rect box;
    };
    // 10 % margins, then the short side grown to half the long one.
    const Case cases[] = {
        {"wide, in the middle", {1000, 950, 1000, 100}, {900, 700, 1200, 600}},
        {"wide, at the top", {1000, 0, 1000, 100}, {900, 0, 1200, 600}},
        {"tall, at the right", {2900, 500, 100, 1000}, {2400, 400, 600, 1200}},
        {"square enough", {1000, 500, 1000, 600}, {900, 440, 1200, 720}},
    };
    for (const Case& c : cases) {
        cv::Mat mask = cv::Mat::zeros(2000, 3000, CV_8U);
        mask(c.subject).setTo(255);
        const auto box = second_look_box(mask, SEGMENTATION_INPUT_SIZE);
        ASSERT_TRUE(box.has_value()) << c.name;
        EXPECT_EQ(*box, c.box) << c.name;
    }
}

TEST(SecondLook, FaintAlphaAwayFromTheSubjectsMainPartsIsCleared) {
    QImage picture = photo(FRAME, SMALL_SUBJECT);
    QPainter painter(&picture);
    painter.fillRect(QRect(100, 100, 200, 200), FAINT);      // far from the subject
    painter.fillRect(QRect(1200, 1260, 300, 20), FAINT);     // within the subject's margin
    painter.fillRect(QRect(2500, 1600, 300, 200), SUBJECT);  // a second part, 25 % of the first
    painter.fillRect(QRect(2500, 1820, 300, 20), FAINT);     // beside that part
    painter.fillRect(QRect(2900, 100, 20, 20), SUBJECT);     // a speck: not a main part
    painter.fillRect(QRect(2800, 100, 60, 60), FAINT);       // faint around the speck
    painter.end();
    struct Case {
        const char* name;
        QPoint at;
        int alpha;
    };
    const Case cases[] = {
        {"far from the subject", {200, 200}, 0},
        {"within the margin", {1300, 1270}, 38},
        {"beside a second main part", {2600, 1830}, 38},
        {"the second part itself", {2600, 1700}, 255},
        {"beside a speck", {2830, 130}, 0},
        {"the speck itself", {2910, 110}, 255},
    };
    for (const bool second_look : {true, false}) {
        FakeNetwork network;
        EdgeStage edges = masks_only();
        edges.second_look = second_look;
        IsNetSegmenter segmenter(QString(), network.pass(), edges);
        const QImage result = segmenter.cut_out_foreground(picture, nullptr);
        for (const Case& c : cases) {
            EXPECT_EQ(test::pixel(result, c.at.x(), c.at.y()).alpha(), c.alpha)
                << c.name << (second_look ? "" : ", one pass");
        }
    }
}

TEST(SecondLook, ASubjectThatFillsTheFrameOrASmallPictureGetsOnePass) {
    struct Case {
        const char* name;
        QSize picture;
        QRect subject;
    };
    const Case cases[] = {
        {"subject fills the frame", FRAME, QRect(100, 100, 2800, 1800)},
        {"the picture is already seen at full resolution", QSize(800, 600),
         QRect(300, 200, 200, 150)},
        {"nothing found", FRAME, QRect()},
    };
    for (const Case& c : cases) {
        FakeNetwork network;
        IsNetSegmenter segmenter(QString(), network.pass(), masks_only());
        const QImage picture = c.subject.isNull()
                                   ? test::solid(c.picture.width(), c.picture.height(), BACKDROP)
                                   : photo(c.picture, c.subject);
        segmenter.cut_out_foreground(picture, nullptr);
        EXPECT_EQ(network.calls, 1) << c.name;
    }
}

TEST(SecondLook, ACancelBetweenThePassesStopsTheCutOut) {
    Cancellation cancel;
    FakeNetwork network;
    network.cancel_after_first = &cancel;
    IsNetSegmenter segmenter(QString(), network.pass());
    EXPECT_THROW(segmenter.cut_out_foreground(photo(FRAME, SMALL_SUBJECT), &cancel), Cancelled);
    EXPECT_EQ(network.calls, 1);
}

}  // namespace
}  // namespace vexlora
