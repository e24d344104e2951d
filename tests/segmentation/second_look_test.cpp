// The second look at the subject, with a fake network that tells the subject by its colour: when
// the second pass runs, how the two masks are fused, and that a cancel between the passes stops
// the cut-out.
#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

#include "core/cancellation.h"
#include "segmentation/isnet_segmenter.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

const QColor SUBJECT(255, 0, 0);
const QColor RIM(200, 0, 0);  // the part the network is unsure of
const QColor BACKDROP(128, 0, 0);

// Reads the red plane of the input, (v − 128) / 256: the subject is certain, its rim is 0.5 on
// the first pass and `rim_again` on later ones (where `subject_again` is the subject's).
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
                            : red > 0.15F ? (first ? 0.5F : rim_again)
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
    EXPECT_EQ(test::pixel(result, 1180, 1000).alpha(), 128);  // the first pass's 0.5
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
