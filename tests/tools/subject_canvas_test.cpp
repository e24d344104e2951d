// The subject on a canvas: geometry, background and shadow on subjects whose box is known; the
// canvas layout's reading; the mask; an opaque picture cut out first.
#include <gtest/gtest.h>

#include <QRect>
#include <algorithm>
#include <cmath>

#include "imaging/alpha_mask.h"
#include "imaging/composite_over.h"
#include "imaging/gaussian_blur.h"
#include "imaging/resample.h"
#include "segmentation/segmenter.h"
#include "support/fixtures.h"
#include "tools/parameter_values.h"
#include "tools/resize.h"
#include "tools/subject_canvas.h"

namespace vexlora {
namespace {

// A picture of `size` whose subject is the opaque rectangle `box` (its colours vary, so a
// shifted copy shows), everything else fully transparent.
QImage picture_with_subject(QSize size, QRect box) {
    // Colours vary with x and y (red 40..239, green 90..239), so a subject placed one pixel off
    // changes pixels. Outside pixels carry colour but alpha 0, so only alpha marks the subject.
    return test::generated(size.width(), size.height(), [box](int x, int y) {
        return box.contains(x, y) ? QColor(40 + x % 200, 90 + y % 150, 170, 255)
                                  : QColor(12, 200, 7, 0);
    });
}

// A background of nullopt means a transparent canvas.
CanvasLayout layout_of(int width, int height, double fill, std::optional<QColor> background,
                       bool shadow) {
    return CanvasLayout{Dimensions{width, height}, fill, background, shadow};
}

struct GeometryCase {
    const char* name;
    QSize picture;
    QRect subject;
    QSize canvas;
    double fill;
    std::optional<QColor> background;
    bool shadow;
};

// The subject is scaled by min(fill × canvas width / subject width, fill × canvas height / subject
// height). For the tall case this is min(170/60, 170/300) = 0.567, giving about 34 × 170, limited
// by height. For the wide case it is min(170/400, 170/90) = 0.425, giving 170 × 38, limited by
// width.
TEST(SubjectOnCanvas, FillsTheShareCentredOnTheBackground) {
    const QColor white(255, 255, 255);
    const QColor grey(128, 130, 140);
    const std::vector<GeometryCase> cases = {
        {"tall subject, square canvas",
         {300, 400},
         {100, 20, 60, 300},
         {200, 200},
         0.85,
         white,
         false},
        {"wide subject, square canvas",
         {500, 200},
         {10, 50, 400, 90},
         {200, 200},
         0.85,
         white,
         false},
        {"tiny subject scaled up", {64, 64}, {30, 31, 3, 2}, {240, 120}, 0.5, grey, false},
        {"one-pixel subject", {9, 9}, {4, 4, 1, 1}, {50, 70}, 0.2, white, false},
        {"wide canvas limits the height",
         {100, 100},
         {20, 20, 40, 40},
         {300, 100},
         0.85,
         white,
         false},
        {"whole share", {80, 60}, {0, 0, 80, 60}, {160, 160}, 1.0, white, false},
        {"transparent background",
         {300, 400},
         {100, 20, 60, 300},
         {200, 200},
         0.85,
         std::nullopt,
         false},
        {"shadow on white", {300, 400}, {100, 20, 60, 300}, {200, 200}, 0.85, white, true},
        {"shadow on transparent",
         {500, 200},
         {10, 50, 400, 90},
         {200, 200},
         0.7,
         std::nullopt,
         true},
        {"odd leftover margins", {101, 99}, {1, 2, 97, 93}, {301, 201}, 0.85, grey, false},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = subject_on_canvas(
            picture_with_subject(c.picture, c.subject),
            layout_of(c.canvas.width(), c.canvas.height(), c.fill, c.background, c.shadow));
        // Size and format are the layout's whatever the input, and RGBA8888 is required by the
        // pixel checks below.
        ASSERT_EQ(out.size(), c.canvas);
        ASSERT_EQ(out.format(), QImage::Format_RGBA8888);

        // The subject's box: alpha above 0 on the bare layer (transparent, no shadow), which
        // places the subject as every layout does.
        const QImage bare = subject_on_canvas(
            picture_with_subject(c.picture, c.subject),
            layout_of(c.canvas.width(), c.canvas.height(), c.fill, std::nullopt, false));
        // Measuring on the bare layer relies on placement being independent of background and
        // shadow.
        const QRect box = subject_bounds(bare);
        ASSERT_FALSE(box.isEmpty());
        const double scale = std::min(c.fill * c.canvas.width() / c.subject.width(),
                                      c.fill * c.canvas.height() / c.subject.height());
        EXPECT_NEAR(box.width(), c.subject.width() * scale, 1.0);
        EXPECT_NEAR(box.height(), c.subject.height() * scale, 1.0);
        // In its limiting direction the box fills the share.
        const bool width_limits = c.fill * c.canvas.width() / c.subject.width() <=
                                  c.fill * c.canvas.height() / c.subject.height();
        if (width_limits) {
            EXPECT_NEAR(box.width(), c.fill * c.canvas.width(), 1.0);
        } else {
            EXPECT_NEAR(box.height(), c.fill * c.canvas.height(), 1.0);
        }
        // Leftover margins may differ by at most one pixel. For the odd case the scale is
        // min(255.85/97, 170.85/93) = 1.837, so a box about 178 wide leaves 123 columns, split 61
        // and 62.
        EXPECT_LE(std::abs(box.left() - (c.canvas.width() - 1 - box.right())), 1);
        EXPECT_LE(std::abs(box.top() - (c.canvas.height() - 1 - box.bottom())), 1);

        // Where the subject is opaque it hides what lies beneath; where its alpha is 0 the
        // background is exactly the colour, but for the shadow, which falls only below the
        // subject's middle.
        const QColor expected = c.background ? *c.background : QColor(0, 0, 0, 0);
        int wrong = 0;
        int shadowed = 0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const QColor subject = test::pixel(bare, x, y);
                const QColor p = test::pixel(out, x, y);
                // Only fully opaque and fully transparent subject pixels are checked; partly
                // transparent edges may blend.
                if (subject.alpha() == 255) {
                    wrong += p != subject;
                } else if (subject.alpha() == 0 && p != expected) {
                    // A difference counts as shadow only when a shadow is asked for and the pixel
                    // lies below the box's centre.
                    const bool may_shade = c.shadow && y > box.center().y();
                    wrong += !may_shade;
                    shadowed += may_shade;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // The shadow must actually appear when asked for, and never otherwise.
        EXPECT_EQ(shadowed > 0, c.shadow);
    }
}

TEST(SubjectOnCanvas, ShadowIsDarkBeneathTheSubjectAndLeavesItsPixels) {
    // The scale is min(240/100, 240/120) = 2, limited by height. The sampled point lies three rows
    // below the box's bottom edge at 319.
    const QImage picture = picture_with_subject({200, 200}, {50, 40, 100, 120});
    const QImage plain = subject_on_canvas(picture, layout_of(400, 400, 0.6, Qt::white, false));
    const QImage shaded = subject_on_canvas(picture, layout_of(400, 400, 0.6, Qt::white, true));
    // The subject's box is 200 × 240 at (100, 80); just below its middle the canvas darkens,
    // and the subject's own opaque pixels are the same with and without the shadow.
    const QColor below = test::pixel(shaded, 200, 80 + 240 + 3);
    EXPECT_LT(below.red(), 240);
    // Equal red and blue show the shadow darkens towards grey without tinting.
    EXPECT_EQ(below.red(), below.blue());
    EXPECT_EQ(test::pixel(plain, 200, 80 + 240 + 3), QColor(Qt::white));
    for (const QPoint p : {QPoint(101, 81), QPoint(200, 200), QPoint(298, 318)}) {
        EXPECT_EQ(test::pixel(shaded, p.x(), p.y()), test::pixel(plain, p.x(), p.y()));
    }
}

// The canvas made whole-canvas layer by layer, as it once was: a shadow layer of the canvas's
// size blurred whole, then each layer put over the background.
QImage canvas_layer_by_layer(const QImage& subject, const CanvasLayout& layout) {
    // Both optionals are read directly, so this helper needs a layout whose size holds both
    // values.
    const QSize canvas(int(*layout.size.width), int(*layout.size.height));
    const CanvasLayout bare{layout.size, layout.fill, std::nullopt, false};
    // The subject placed alone on a transparent canvas, with placement identical to the full
    // render.
    const QImage subject_layer = subject_on_canvas(subject, bare);
    QImage back(canvas, QImage::Format_RGBA8888);
    // The background colour's own alpha is replaced by 255.
    back.fill(layout.background ? QColor(layout.background->red(), layout.background->green(),
                                         layout.background->blue(), 255)
                                : QColor(Qt::transparent));
    if (layout.shadow) {
        const QRect placed = subject_bounds(subject_layer);
        // The shadow band is 12% of the placed height, at least one row. For a placed height of
        // 240 this is 28.8, rounded to 29.
        const int band = std::max(1, int(std::lround(placed.height() * 0.12)));
        QImage squashed = resize_lanczos(subject_layer.copy(placed), placed.width(), band);
        QImage layer(canvas, QImage::Format_RGBA8888);
        layer.fill(Qt::transparent);
        // The band straddles the subject's bottom edge. For a band of 29, its top is bottom − 14,
        // so 15 rows lie on or above the edge and 14 below. For 28 the split is 14 and 14.
        const QPoint at(placed.left(), placed.bottom() + 1 - band / 2 - band % 2);
        for (int y = 0; y < band; ++y) {
            for (int x = 0; x < squashed.width(); ++x) {
                // Rows falling off the canvas are skipped, so a subject at the canvas edge gets a
                // clipped shadow.
                if (layer.rect().contains(at + QPoint(x, y))) {
                    const QColor c = squashed.pixelColor(x, y);
                    // The shadow is black, with alpha taken from the squashed subject's coverage.
                    layer.setPixelColor(at + QPoint(x, y), QColor(0, 0, 0, c.alpha()));
                }
            }
        }
        // The blur radius is 4% of the placed box's shorter side, at least 1.
        layer =
            gaussian_blur(layer, std::max(1.0, std::min(placed.width(), placed.height()) * 0.04));
        for (int y = 0; y < layer.height(); ++y) {
            uchar* row = layer.scanLine(y);
            for (int x = 0; x < layer.width(); ++x) {
                // Byte 4x + 3 is alpha in RGBA8888. Scaling by 0.35 turns 255 into 89.
                row[4 * x + 3] = uchar(std::lround(row[4 * x + 3] * 0.35));
            }
        }
        // The shadow goes over the background first, then the subject over both, so the shadow
        // never covers the subject.
        back = composite_over(layer, back);
    }
    return composite_over(subject_layer, back);
}

// The canvas is made in one picture, the shadow only where it falls: the same pixels as layer by
// layer, with the shadow reaching the canvas's edge or not.
TEST(SubjectOnCanvas, OneCanvasGivesTheLayersPixels) {
    // Fill 1.0 makes the shadow meet the canvas's edge. Comparing QImage with == requires every
    // pixel to match.
    const QImage picture = picture_with_subject({200, 160}, {50, 40, 100, 90});
    const std::vector<std::pair<const char*, CanvasLayout>> cases = {
        {"shadow on white", layout_of(300, 260, 0.6, Qt::white, true)},
        {"shadow on transparency", layout_of(260, 300, 0.7, std::nullopt, true)},
        {"shadow at the canvas's edge", layout_of(240, 180, 1.0, QColor(20, 90, 200), true)},
        {"no shadow", layout_of(220, 220, 0.85, QColor(200, 10, 30), false)},
    };
    for (const auto& [name, layout] : cases) {
        EXPECT_EQ(subject_on_canvas(picture, layout), canvas_layer_by_layer(picture, layout))
            << name;
    }
}

TEST(SubjectOnCanvas, RefusesAPictureWithoutSubjectAndAnUnholdableCanvas) {
    // An empty QRect contains no point, so every pixel is transparent.
    const QImage empty = picture_with_subject({20, 20}, QRect());
    try {
        subject_on_canvas(empty, layout_of(100, 100, 0.85, Qt::white, false));
        FAIL() << "an empty picture was placed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The picture has no subject: every pixel is transparent.");
    }
    const QImage picture = picture_with_subject({20, 20}, {5, 5, 10, 10});
    // A 10^10-pixel canvas and a canvas with an unread width must both throw length_error rather
    // than allocate.
    EXPECT_THROW(subject_on_canvas(picture, layout_of(100000, 100000, 0.85, Qt::white, false)),
                 std::length_error);
    EXPECT_THROW(
        subject_on_canvas(picture, CanvasLayout{Dimensions{std::nullopt, 10}, 0.85, {}, false}),
        std::length_error);
}

// A missing fill defaults to 0.85 and a missing colour to white. "transparent" reads as nullopt,
// and text never turns the shadow on. Fill is accepted from 0.05 to 1 inclusive. Size errors reuse
// the resize messages, and a fourth part is refused before its colour is read.
TEST(CanvasLayoutReading, ReadsTheSizeShareAndColourWithDefaults) {
    // The size, share and colour are all read from the canvas tool's first parameter.
    const ParameterDeclaration& parameter = SUBJECT_CANVAS.parameters[0];
    struct Case {
        const char* text;
        qint64 width;  // 0: refused
        qint64 height;
        double fill;
        std::optional<QColor> background;
        const char* message;
    };
    const QColor white(255, 255, 255);
    const std::vector<Case> cases = {
        {"2000x2000", 2000, 2000, 0.85, white, nullptr},
        {"1080x1920,0.5", 1080, 1920, 0.5, white, nullptr},
        {"800x600, 1 ,#102030", 800, 600, 1.0, QColor(0x10, 0x20, 0x30), nullptr},
        {"800x600,0.05,transparent", 800, 600, 0.05, std::nullopt, nullptr},
        {"800x600,0.04", 0, 0, 0, {}, "'0.04' is not from 0.05 to 1"},
        {"800x600,1.5", 0, 0, 0, {}, "'1.5' is not from 0.05 to 1"},
        {"800x600,half", 0, 0, 0, {}, "'half' is not a number"},
        {"800x600,0.8,white", 0, 0, 0, {}, "'white' is not a colour #RRGGBB or transparent"},
        {"800x600,0.8,#fff,x",
         0,
         0,
         0,
         {},
         "'800x600,0.8,#fff,x' has more than three parts: "
         "WxH[,FILL[,COLOUR]]"},
        {"800", 0, 0, 0, {}, INVALID_FORMAT_MESSAGE},
        {"0x600,0.8", 0, 0, 0, {}, NOT_POSITIVE_MESSAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.message) {
            try {
                read_parameter_value(parameter, QString::fromLatin1(c.text));
                ADD_FAILURE() << "accepted";
            } catch (const ParameterValueError& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
            continue;
        }
        const CanvasLayout layout =
            std::get<CanvasLayout>(read_parameter_value(parameter, QString::fromLatin1(c.text)));
        EXPECT_EQ(layout.size.width, c.width);
        EXPECT_EQ(layout.size.height, c.height);
        EXPECT_DOUBLE_EQ(layout.fill, c.fill);
        EXPECT_EQ(layout.background, c.background);
        EXPECT_FALSE(layout.shadow);
    }
}

// Cuts out a known disc and counts its passes.
class DiscSegmenter : public ForegroundSegmenter {
  public:
    int calls = 0;
    QImage cut_out_foreground(const QImage& picture, Cancellation*) override {
        ++calls;
        QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                // A disc centred at (10, 8) with radius under 5 covers x 6..14 and y 4..12. At x =
                // 5 the distance is exactly 5, which is not under 5. This gives a 9 × 9 box at (6,
                // 4).
                c.setAlpha(std::hypot(x - 10, y - 8) < 5 ? 255 : 0);
                image.setPixelColor(x, y, c);
            }
        }
        return image;
    }
};

TEST(SubjectOf, CutsOutOnlyAnOpaquePicture) {
    DiscSegmenter segmenter;
    // The context hands out the segmenter through a callable, so the test can count passes.
    const ToolContext context{[&segmenter] { return &segmenter; }};
    const QImage opaque = test::solid(30, 20, QColor(90, 100, 110));
    EXPECT_EQ(subject_bounds(subject_of(opaque, context)), QRect(6, 4, 9, 9));
    EXPECT_EQ(segmenter.calls, 1);

    const QImage transparent = picture_with_subject({30, 20}, {2, 3, 4, 5});
    // A picture that already has transparency is returned as is, and the count stays at 1.
    EXPECT_EQ(subject_of(transparent, context), transparent);
    EXPECT_EQ(segmenter.calls, 1);
}

TEST(SubjectMask, IsTheAlphaInGreyOpaque) {
    QImage picture = picture_with_subject({6, 3}, {1, 0, 2, 3});
    picture.setPixelColor(5, 2, QColor(200, 10, 10, 77));
    // Built with no arguments and a default context. A pixel of alpha 77 must become grey 77,
    // fully opaque.
    const QImage mask = SUBJECT_MASK.compute(SUBJECT_MASK, {})(picture, ToolContext{});
    ASSERT_EQ(mask.size(), picture.size());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int a = test::pixel(picture, x, y).alpha();
            EXPECT_EQ(test::pixel(mask, x, y), QColor(a, a, a, 255)) << x << "," << y;
        }
    }
}

TEST(CanvasSizes, StartWithTheSquareThenThePresets) {
    const QStringList items = canvas_size_items();
    // The square entry comes first, followed by one entry for each preset name.
    ASSERT_EQ(items.size(), 1 + preset_names().size());
    EXPECT_EQ(items.front(), QString::fromUtf8("Square 2000 × 2000"));
    EXPECT_EQ(canvas_size_of(items.front()), QSize(2000, 2000));
    for (const QString& preset : preset_names()) {
        EXPECT_TRUE(items.contains(preset));
        // Each preset must resolve to the same size its own lookup gives.
        EXPECT_EQ(canvas_size_of(preset), preset_size(preset));
    }
    // The placeholder names no size.
    EXPECT_EQ(canvas_size_of(QStringLiteral("Select Preset")), std::nullopt);
}

}  // namespace
}  // namespace vexlora
