// Turning, mirroring, cropping and straightening as tools: the typed values, the controls and
// the steps computing alike, the orientation tag's sentences, and the kept cut-out moving with
// the picture.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

#include "imaging/crop.h"
#include "imaging/flip.h"
#include "imaging/orientation.h"
#include "imaging/quarter_turn.h"
#include "imaging/straighten.h"
#include "segmentation/kept_mask.h"
#include "support/fixtures.h"
#include "tools/crop_rotate.h"
#include "tools/parameter_values.h"
#include "tools/tool_list.h"

namespace vexlora {
namespace {

using namespace crop_rotate;

// Red grows with x and green with y, so no two pixels share both, and any turn, flip or crop that
// puts a pixel in the wrong place changes the compared image.
QImage photo() {
    return test::generated(9, 6, [](int x, int y) { return QColor(25 * x, 40 * y, 7 * x * y); });
}

// compute turns the declaration and its values into a function, which then runs on the picture;
// QImage arguments convert to Picture implicitly, and the default context has no segmenter.
QImage run(const ToolDeclaration& tool, const ParameterValues& values, const Picture& picture,
           const ToolContext& context = {}) {
    return tool.compute(tool, values)(picture, context);
}

// The pixels as a file with that orientation tag stores them.
Picture stored_with_tag(const QImage& pixels, int tag) {
    // The first source fact is the orientation tag that Upright and the auto-orient step read,
    // since neither takes it as a parameter.
    return Picture(pixels, SourceFacts{tag, {}, "jpeg"});
}

// Each case either reads to the expected rectangle, whose braces list x and y before width and
// height ("800x600+100+50" gives {100, 50, 800, 600}), or throws ParameterValueError with exactly
// the listed text.
TEST(CropRectangle, ReadsAndRefusesWithTheMessages) {
    // An X offset too large for qint64 is read as its maximum rather than refused, so the refusal
    // is left to the crop.
    const qint64 big = std::numeric_limits<qint64>::max();
    const char* format = "Invalid format. Use WidthxHeight+X+Y, e.g., 800x600+100+50.";
    const char* positive = "Width and height must be positive.";
    const struct {
        const char* text;
        PixelRectangle expected;
        const char* message;  // null: read
    } cases[] = {
        {"800x600+100+50", {100, 50, 800, 600}, nullptr},
        {" 8 X 6 + 0 + 0 ", {0, 0, 8, 6}, nullptr},
        {"1x1+99999999999999999999+0", {big, 0, 1, 1}, nullptr},  // the crop refuses it
        {"800x600", {}, format},
        {"800x600+100", {}, format},
        {"800x600-100+50", {}, format},
        {"800x600+-100+50", {}, format},
        {"800.5x600+0+0", {}, format},
        {"", {}, format},
        {"0x600+0+0", {}, positive},
        {"800x0+0+0", {}, positive},
    };
    // Spaces and an upper-case X are accepted, but a sign, a fraction or a missing offset is a
    // format error; only a zero side gets the "positive" message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.message == nullptr) {
            EXPECT_EQ(parse_crop_rectangle(QString::fromLatin1(c.text)), c.expected);
            continue;
        }
        try {
            parse_crop_rectangle(QString::fromLatin1(c.text));
            // Reached only if nothing was thrown, so a refusal that never comes still fails the
            // case.
            ADD_FAILURE() << "read";
        } catch (const ParameterValueError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Unlike the crop text, ratios accept fractions such as 1.91; zero, negative and infinite sides
// get the "positive" message, while a wrong separator, a third part, a missing side or letters get
// the format message.
TEST(AspectRatioText, ReadsAndRefusesWithTheMessages) {
    const char* format = "Invalid format. Use Width:Height, e.g., 4:5.";
    const char* positive = "Width and height must be positive.";
    const struct {
        const char* text;
        AspectRatio expected;
        const char* message;
    } cases[] = {
        {"16:9", {16, 9}, nullptr}, {" 4 : 5 ", {4, 5}, nullptr}, {"1.91:1", {1.91, 1}, nullptr},
        {"16x9", {}, format},       {"16:9:1", {}, format},       {":9", {}, format},
        {"a:b", {}, format},        {"0:1", {}, positive},        {"1:-2", {}, positive},
        {"inf:1", {}, positive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.message == nullptr) {
            EXPECT_EQ(parse_aspect_ratio(QString::fromLatin1(c.text)), c.expected);
            continue;
        }
        try {
            parse_aspect_ratio(QString::fromLatin1(c.text));
            ADD_FAILURE() << "read";
        } catch (const ParameterValueError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Every editor control has its button label and failure heading and is no batch step; the batch
// forms are separate declarations, checked below.
TEST(CropRotateTools, ControlsHaveTheirTextsAndAreNoSteps) {
    const struct {
        const ToolDeclaration& tool;
        const char* label;
        const char* failure;
    } cases[] = {
        {ROTATE_LEFT, "Rotate Left", "Rotate failed"},
        {ROTATE_RIGHT, "Rotate Right", "Rotate failed"},
        {FLIP_HORIZONTAL, "Flip Horizontal", "Flip failed"},
        {FLIP_VERTICAL, "Flip Vertical", "Flip failed"},
        {UPRIGHT, "Upright", "Rotate failed"},
        {STRAIGHTEN, "Straighten", "Straighten failed"},
        {APPLY_CROP, "Apply Crop", "Crop failed"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_STREQ(cases[i].tool.label, cases[i].label);
        EXPECT_STREQ(cases[i].tool.failure_heading, cases[i].failure);
        EXPECT_FALSE(cases[i].tool.is_step());
    }
    const ParameterDeclaration& angle = STRAIGHTEN.parameters[0];
    EXPECT_EQ(angle.minimum, -45);
    EXPECT_EQ(angle.maximum, 45);
    EXPECT_EQ(angle.slider.positions_per_unit, 10);  // steps of 0.1°
}

// The editor's controls and the batch steps compute through the same functions.
TEST(CropRotateTools, ControlsAndStepsGiveTheSamePictures) {
    // Each case runs the control, the batch step and the imaging function directly, and both paths
    // must match the direct result exactly; the rotate step takes clockwise degrees as text, so
    // "270" matches Rotate Left, and a half turn has no control, so two right turns stand for it.
    const QImage picture = photo();
    const QString ninety = QStringLiteral("90");
    const struct {
        const char* name;
        QImage control;
        QImage step;
        QImage expected;
    } cases[] = {
        {"right", run(ROTATE_RIGHT, {}, picture), run(ROTATE_STEP, {ninety}, picture),
         turn_clockwise(picture, QuarterTurn::Clockwise90)},
        {"left", run(ROTATE_LEFT, {}, picture), run(ROTATE_STEP, {QStringLiteral("270")}, picture),
         turn_clockwise(picture, QuarterTurn::Clockwise270)},
        {"half", run(ROTATE_RIGHT, {}, run(ROTATE_RIGHT, {}, picture)),
         run(ROTATE_STEP, {QStringLiteral("180")}, picture),
         turn_clockwise(picture, QuarterTurn::Clockwise180)},
        {"horizontal", run(FLIP_HORIZONTAL, {}, picture),
         run(FLIP_STEP, {QStringLiteral("horizontal")}, picture),
         flip(picture, FlipAxis::Horizontal)},
        {"vertical", run(FLIP_VERTICAL, {}, picture),
         run(FLIP_STEP, {QStringLiteral("vertical")}, picture), flip(picture, FlipAxis::Vertical)},
        {"crop", run(APPLY_CROP, {PixelRectangle{2, 1, 4, 3}}, picture),
         run(CROP_STEP, {PixelRectangle{2, 1, 4, 3}}, picture), picture.copy(2, 1, 4, 3)},
        {"ratio", run(APPLY_CROP, {PixelRectangle{1, 0, 6, 6}}, picture),
         run(CROP_RATIO_STEP, {AspectRatio{1, 1}}, picture), picture.copy(1, 0, 6, 6)},
        {"straighten", run(STRAIGHTEN, {-3.5}, picture), run(STRAIGHTEN_STEP, {-3.5}, picture),
         straighten(picture, -3.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control, c.expected);
        EXPECT_EQ(c.step, c.expected);
    }
}

// Tags 0 and 9 fall outside 1 to 8, so the loop also covers out-of-range tags; both paths must
// agree with apply_orientation for every tag.
TEST(CropRotateTools, UprightAppliesTheStoredTagAndPassesAPictureWithout) {
    const QImage picture = photo();
    for (int tag = 0; tag <= 9; ++tag) {
        SCOPED_TRACE(tag);
        const Picture stored = stored_with_tag(picture, tag);
        EXPECT_EQ(run(UPRIGHT, {}, stored), apply_orientation(picture, tag));
        EXPECT_EQ(run(AUTO_ORIENT_STEP, {}, stored), apply_orientation(picture, tag));
    }
    EXPECT_EQ(run(AUTO_ORIENT_STEP, {}, picture), picture);  // no tag given: 1
}

// A 5-wide crop starting at x = 5 reaches column 10 of a 9-wide picture; the message names the
// size with the multiplication sign, as "9 × 6".
TEST(CropRotateTools, ACropOutsideThePictureIsRefusedNamingItsSize) {
    try {
        run(CROP_STEP, {PixelRectangle{5, 0, 5, 6}}, photo());
        ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("9 × 6")))
            << error.what();
    }
}

// Tags 2 to 8 must give seven different sentences, all with the same opening and a full stop; tags
// 0, 1 and 9 give an empty string.
TEST(OrientationDescription, OneSentencePerTagThatAsksForAChange) {
    std::set<QString> sentences;
    for (int tag = 2; tag <= 8; ++tag) {
        const QString sentence = orientation_description(tag);
        EXPECT_TRUE(sentence.startsWith(QStringLiteral("The camera recorded this photo"))) << tag;
        EXPECT_TRUE(sentence.endsWith('.')) << tag;
        sentences.insert(sentence);
    }
    EXPECT_EQ(sentences.size(), 7u);
    EXPECT_TRUE(orientation_description(6).contains(QStringLiteral("turns it 90° to the right")));
    EXPECT_TRUE(orientation_description(8).contains(QStringLiteral("turns it 90° to the left")));
    for (const int tag : {0, 1, 9}) {
        EXPECT_TRUE(orientation_description(tag).isEmpty()) << tag;
    }
}

// Alpha = 255 on the left third, 90 in the middle third, 0 on the right: a mask that shows
// any move.
class ThirdsSegmenter : public ForegroundSegmenter {
  public:
    // Counts the network passes, so a test can tell a reused kept cut-out from a fresh one.
    std::atomic<int> calls{0};
    QImage cut_out_foreground(const QImage& picture, Cancellation*) override {
        ++calls;
        // Converting to RGBA8888 first lets setPixelColor keep the alpha; on a 9-wide picture, x =
        // 0 to 2 get 255, 3 to 5 get 90 and 6 to 8 get 0.
        QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                c.setAlpha(x * 3 < image.width() ? 255 : x * 3 < 2 * image.width() ? 90 : 0);
                image.setPixelColor(x, y, c);
            }
        }
        return image;
    }
};

// Wraps the counting segmenter in the kept-mask segmenter; the context's callback captures a copy
// of the shared pointer, so the raw pointer it returns stays valid while the callback lives.
struct KeptFixture {
    std::shared_ptr<ThirdsSegmenter> network = std::make_shared<ThirdsSegmenter>();
    std::shared_ptr<KeptMaskSegmenter> kept = std::make_shared<KeptMaskSegmenter>(network);
    ToolContext context() const {
        ToolContext c;
        c.segmenter = [k = kept] { return k.get(); };
        return c;
    }
};

// After a turn, flip or crop the kept cut-out is the old one moved the same way: the next
// background change needs no second pass.
TEST(KeptCutOut, MovesWithThePicture) {
    // The first cut-out is the single network pass; each tool then runs on the photo tagged 6, so
    // Upright does a real turn, and the cut-out of its result must come from the kept mask,
    // leaving the count at 1 and equalling the tool applied to the old cut-out.
    const QImage picture = photo();
    const struct {
        const char* name;
        const ToolDeclaration& tool;
        ParameterValues values;
    } cases[] = {
        {"right", ROTATE_RIGHT, {}},
        {"left", ROTATE_LEFT, {}},
        {"flip", FLIP_HORIZONTAL, {}},
        {"upright", UPRIGHT, {}},
        {"crop", APPLY_CROP, {PixelRectangle{2, 1, 5, 4}}},
        {"ratio", CROP_RATIO_STEP, {AspectRatio{1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptFixture f;
        const QImage cut_out = f.kept->cut_out_foreground(picture, nullptr);
        const QImage moved = run(c.tool, c.values, stored_with_tag(picture, 6), f.context());
        const QImage moved_cut_out = f.kept->cut_out_foreground(moved, nullptr);
        EXPECT_EQ(f.network->calls.load(), 1);
        // The picture's colours with the old mask moved along: the tool applied to the cut-out.
        EXPECT_EQ(moved_cut_out, run(c.tool, c.values, stored_with_tag(cut_out, 6)));
    }
}

// A crop of a cut-out keeps its transparency.
TEST(KeptCutOut, ACropAfterACutOutKeepsAlpha) {
    // Cropping from x = 1 shifts the thirds by one column, so cropped column 0 (source 1) keeps
    // 255 and column 7 (source 8) keeps 0; cropped row 1 is source row 3.
    KeptFixture f;
    const QImage cut_out = f.kept->cut_out_foreground(photo(), nullptr);
    const QImage cropped = run(APPLY_CROP, {PixelRectangle{1, 2, 8, 3}}, cut_out, f.context());
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(test::pixel(cropped, x, 1).alpha(), test::pixel(cut_out, x + 1, 3).alpha());
    }
    EXPECT_EQ(test::pixel(cropped, 0, 0).alpha(), 255);
    EXPECT_EQ(test::pixel(cropped, 7, 0).alpha(), 0);
}

// Resampling a cut-out's edge is not the cut-out of the resampled picture, and a kept cut-out
// of another picture is left alone: both mean a new pass.
TEST(KeptCutOut, StaysWhereItCannotBeMovedExactly) {
    // A 4° straighten resamples, so the mask cannot be carried over and a second pass is counted.
    KeptFixture f;
    const QImage picture = photo();
    f.kept->cut_out_foreground(picture, nullptr);
    f.kept->cut_out_foreground(run(STRAIGHTEN, {4.0}, picture, f.context()), nullptr);
    EXPECT_EQ(f.network->calls.load(), 2);

    // This kept cut-out belongs to a solid red picture, not the photo, so turning the photo cannot
    // reuse it.
    KeptFixture other;
    other.kept->cut_out_foreground(test::solid(9, 6, Qt::red), nullptr);
    const QImage turned = run(ROTATE_RIGHT, {}, picture, other.context());
    other.kept->cut_out_foreground(turned, nullptr);
    EXPECT_EQ(other.network->calls.load(), 2);
}

// Only presence is checked: other steps may be declared as well.
TEST(CropRotateTools, StepsAreDeclaredWithTheOtherTools) {
    std::set<std::string> ids;
    for (const ToolDeclaration* tool : tool_declarations()) {
        if (tool->is_step()) {
            ids.insert(tool->id);
        }
    }
    for (const char* id : {"rotate", "flip", "crop", "crop-ratio", "straighten", "auto-orient"}) {
        EXPECT_TRUE(ids.count(id)) << id;
    }
}

}  // namespace
}  // namespace vexlora
