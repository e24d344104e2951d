// The preview boxes zoomed, panned, compared and measured, in a shown window, through the keys
// and the mouse as a user reaches them.
#include <gtest/gtest.h>

#ifdef VEXLORA_HAVE_QPA
#include <qpa/qplatformnativeinterface.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#endif

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "support/window_fixture.h"
#include "ui/shell/histogram_overlay.h"
#include "ui/shell/locked_previews.h"
#include "ui/shell/main_window.h"
#include "ui/shell/preview_view.h"
#include "ui/shell/previews.h"

namespace vexlora {
namespace {

// Gives each pixel a colour from its coordinates, so neighbouring pixels differ and a rendered
// pixel can be checked against the picture pixel beneath it; for example, (1, 2) gives (13, 27,
// 19).
QColor pattern(int x, int y) {
    return QColor((x * 7 + y * 3) % 256, (x * 5 + y * 11) % 256, (x * y + 17) % 256);
}

// Left half transparent (still holding blue), right half opaque red.
QColor half_cut_out(int x, int width) {
    // Integer halving puts the edge exactly at width / 2; for a width of 1200, x = 599 is
    // transparent and x = 600 is red.
    return x < width / 2 ? QColor(0, 0, 255, 0) : QColor(255, 0, 0);
}

// Shows a real main window, finds its two preview boxes and the lock that joins them, and drives
// them through helpers that send keys and mouse or wheel events the way a user would.
class ZoomedPreviewsTest : public ::testing::Test {
  protected:
    // Owned here; resetting it destroys the window, which the high-density fixture does before it
    // restores the screen.
    std::unique_ptr<AdvancedVexlora> window;
    // Looked up among the window's children in SetUp and not owned; they stay valid only while
    // `window` lives.
    PreviewBox* original = nullptr;
    PreviewBox* edited = nullptr;
    LockedPreviews* lock = nullptr;
    // Holds the pictures written by `load` for as long as the test runs.
    QTemporaryDir dir;

    void SetUp() override {
        WindowServices services;
        services.prompts = std::make_shared<test::FakePrompts>();
        window = std::make_unique<AdvancedVexlora>(services);
        window->show();
        // The tests grab renderings and map points to global coordinates, so they go on only once
        // the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The keys are window shortcuts: they fire only once the window is the active one,
        // which on a busy machine can come after it is exposed.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // qobject_cast gives null if either label is not a PreviewBox, and the check below stops
        // the test in that case.
        original = qobject_cast<PreviewBox*>(window->preview_original_label);
        edited = qobject_cast<PreviewBox*>(window->preview_edited_label);
        lock = window->findChild<LockedPreviews*>();
        ASSERT_TRUE(original && edited && lock);
        // Later expectations depend on this size: a 1500 × 1000 picture fits at 40 %, and the
        // corner crops and pixel loops span 600 × 400.
        ASSERT_EQ(edited->size(), QSize(600, 400));
    }

    void load(const QImage& picture, const QString& name = "picture.png") {
        ASSERT_TRUE(window->load_input_image(test::write_image(dir, name, picture)));
        // Runs the events queued by the load, so both boxes have their new previews before
        // anything is checked.
        QCoreApplication::processEvents();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Pressed through the window and not sent to a box, so the window's shortcuts are what
        // handle the key.
        test::press_in_window(window.get(), Qt::Key(key), modifiers);
    }

    static void wheel(QWidget* box, QPointF at, int notches) {
        // One notch is 120 units of vertical angle delta, so 2 notches send 240; positive values
        // zoom in and negative values zoom out.
        QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the event at once, so its effect can be checked on the next line with
        // no wait.
        QApplication::sendEvent(box, &event);
    }

    // Mouse events straight to the box: the window system's double-click detection would pair
    // presses of separate gestures in quick succession.
    static void mouse(QWidget* box, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        // Moves carry no changing button, only the buttons held; presses, releases and
        // double-clicks name the left button.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), box->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    }

    // Uses a single move from the press point to the release point, so the view is panned by
    // exactly `to - from`.
    static void drag(QWidget* box, QPoint from, QPoint to) {
        mouse(box, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(box, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(box, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Follows the order Qt delivers a real double-click in: press, release, double-click, release.
    static void double_click(QWidget* box, QPoint at) {
        mouse(box, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(box, QEvent::MouseButtonRelease, at, Qt::NoButton);
        mouse(box, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        mouse(box, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    static QImage rendered(QWidget* box) {
        // Converting to RGB32 lets two renderings be compared pixel by pixel regardless of the
        // grab's own format; on a screen with a ratio of 2 the grab has twice the box's size in
        // pixels.
        return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The box's rendering away from its corners (the zoom shown, the controls).
    static QImage middle_of(const QImage& rendering) { return rendering.copy(0, 40, 600, 320); }

    // `compute` maps the current picture to the edited one through the window's own edit path; the
    // events that follow are run so the boxes show the result.
    void edit_to(const std::function<QImage(const QImage&)>& compute) {
        ASSERT_TRUE(test::apply_edit(*window, "Painting", "Paint failed", compute));
        QCoreApplication::processEvents();
    }
};

// Fit for 1500 × 1000 in a 600 × 400 box is 0.4, shown as "40 %". Each way must leave the boxes
// pixel for pixel as they were at fit, both the pixmaps and the grabbed rendering.
TEST_F(ZoomedPreviewsTest, FitIsTheUsualPreviewAfterEveryWayBackToIt) {
    const QImage picture = test::generated(1500, 1000, pattern);
    load(picture);
    // The preview fit is expected to produce: the picture scaled to the box by image_to_qpixmap.
    const QImage usual = image_to_qpixmap(picture, QSize(600, 400)).toImage();
    ASSERT_EQ(edited->pixmap().toImage(), usual);
    const QImage at_fit = rendered(original);
    EXPECT_EQ(original->accessibleDescription(), "Zoom: fit, 40 %");

    struct Way {
        const char* what;
        std::function<void()> zoom_in;
        std::function<void()> back;
    };
    // Each way ends back at fit, so each starts from the same state as the first.
    for (const Way& way : {
             Way{"Ctrl+1, Ctrl+0", [&] { key(Qt::Key_1, Qt::ControlModifier); },
                 [&] { key(Qt::Key_0, Qt::ControlModifier); }},
             Way{"Ctrl+= twice, Ctrl+- twice",
                 [&] {
                     key(Qt::Key_Equal, Qt::ControlModifier);
                     key(Qt::Key_Equal, Qt::ControlModifier);
                 },
                 [&] {
                     key(Qt::Key_Minus, Qt::ControlModifier);
                     key(Qt::Key_Minus, Qt::ControlModifier);
                 }},
             Way{"double-clicks",
                 [&] {
                     // Zooming in on one box and zooming back out on the other checks that the
                     // lock carries both actions across the boxes.
                     double_click(edited, {100, 100});
                 },
                 [&] {
                     double_click(original, {400, 300});
                 }},
             Way{"the wheel, in then out past fit",
                 [&] {
                     wheel(original, {50, 350}, 3);
                 },
                 [&] {
                     // Ten notches out reach fit and then stop there, since `back` must leave the
                     // region at fit.
                     wheel(edited, {500, 20}, -10);
                 }},
         }) {
        SCOPED_TRACE(way.what);
        way.zoom_in();
        ASSERT_FALSE(lock->region().fit);
        // Makes sure the zoom really changed the rendering, so the comparison after `back` means
        // something.
        EXPECT_NE(rendered(original), at_fit);
        way.back();
        EXPECT_TRUE(lock->region().fit);
        EXPECT_EQ(edited->pixmap().toImage(), usual);
        EXPECT_EQ(original->pixmap().toImage(), usual);
        EXPECT_EQ(rendered(original), at_fit);
    }
}

TEST_F(ZoomedPreviewsTest, ActualPixelsShowThePicturesPixelsOneToOne) {
    const QImage picture = test::generated(1500, 1000, pattern);
    load(picture);
    // Drags to a point off the middle, so the one-to-one mapping is checked away from the centre
    // as well.
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(edited->zoom_text(), "100 %");
    EXPECT_EQ(edited->accessibleDescription(), "Zoom: 100 %");
    drag(edited, {300, 200}, {123, 321});  // anywhere in the picture, not only its middle
    for (PreviewBox* box : {original, edited}) {
        const QImage shown = rendered(box);
        for (int y = 40; y < 360; ++y) {
            for (int x = 0; x < 600; ++x) {
                // Each pixel's centre (+0.5) is mapped into the picture and floored to the picture
                // pixel it lies in; a centre at 412.5 reads pixel 412.
                const QPointF p = box->to_picture(QPointF(x + 0.5, y + 0.5));
                ASSERT_EQ(QColor(shown.pixel(x, y)),
                          pattern(int(std::floor(p.x())), int(std::floor(p.y()))))
                    << x << "," << y;
            }
        }
    }
    EXPECT_EQ(middle_of(rendered(original)), middle_of(rendered(edited))) << "locked";
}

TEST_F(ZoomedPreviewsTest, TheWheelZoomsBothAboutTheCursorAndADragPansBoth) {
    // 3000 × 2000 fits a 600 × 400 box at 0.2, so two notches at a factor of 1.25 each give
    // 0.3125.
    load(test::generated(3000, 2000, pattern));
    const QPointF cursor(120, 90);
    const QPointF under = original->to_picture(cursor);
    wheel(original, cursor, 2);
    EXPECT_NEAR(lock->region().zoom, 0.2 * 1.25 * 1.25, 1e-9);
    // The picture point under the cursor moves by at most 2 picture pixels while zooming.
    EXPECT_NEAR(original->to_picture(cursor).x(), under.x(), 2.0);
    EXPECT_NEAR(original->to_picture(cursor).y(), under.y(), 2.0);
    // Exact equality: both boxes share one region, so the same view point maps to the same picture
    // point in each.
    EXPECT_EQ(edited->to_picture(cursor), original->to_picture(cursor));

    const QPointF grabbed = edited->to_picture(QPointF(300, 200));
    // The picture point grabbed at (300, 200) has to end up under the release point (260, 170), in
    // the other box too.
    drag(edited, {300, 200}, {260, 170});
    EXPECT_NEAR(original->to_picture(QPointF(260, 170)).x(), grabbed.x(), 1e-6);
    EXPECT_NEAR(original->to_picture(QPointF(260, 170)).y(), grabbed.y(), 1e-6);
    EXPECT_EQ(edited->region(), original->region());

    // A double-click at a point shows it at 100 % under the cursor; another returns to fit.
    key(Qt::Key_0, Qt::ControlModifier);
    // Taken at fit, so the double-click goes from 0.2 to a scale of 1 and must keep this point
    // under the cursor to within one pixel.
    const QPointF clicked(450, 120);
    const QPointF at_fit = edited->to_picture(clicked);
    double_click(edited, clicked.toPoint());
    EXPECT_DOUBLE_EQ(edited->scale(), 1.0);
    EXPECT_NEAR(edited->to_picture(clicked).x(), at_fit.x(), 1.0);
    EXPECT_NEAR(edited->to_picture(clicked).y(), at_fit.y(), 1.0);
    double_click(edited, clicked.toPoint());
    EXPECT_TRUE(lock->region().fit);
}

TEST_F(ZoomedPreviewsTest, AnEditKeepsTheRegionAndANewLoadReturnsToFit) {
    load(test::generated(1500, 1000, pattern));
    key(Qt::Key_1, Qt::ControlModifier);
    drag(edited, {300, 200}, {400, 250});
    const ViewRegion region = lock->region();
    // The edit keeps the picture's size, and the zoom and position stay exactly as they were.
    edit_to([](const QImage& in) { return test::solid(in.width(), in.height(), Qt::gray); });
    EXPECT_EQ(lock->region(), region);

    // Half the size: the boxes still show the same part, by relative position.
    edit_to(
        [](const QImage& in) { return test::solid(in.width() / 2, in.height() / 2, Qt::gray); });
    EXPECT_FALSE(lock->region().fit);
    const QPointF middle(300, 200);
    // After halving, the edited picture is 750 × 500 against the original's 1500 × 1000, so
    // positions are compared as fractions of each width and height.
    EXPECT_NEAR(edited->to_picture(middle).x() / 750, original->to_picture(middle).x() / 1500,
                1e-3);
    EXPECT_NEAR(edited->to_picture(middle).y() / 500, original->to_picture(middle).y() / 1000,
                1e-3);

    // A new picture puts the lock and each box back at fit, whatever the last region was.
    load(test::generated(900, 700, pattern), "another.png");
    EXPECT_TRUE(lock->region().fit);
    EXPECT_TRUE(edited->region().fit);
    EXPECT_EQ(edited->pixmap().toImage(),
              image_to_qpixmap(test::generated(900, 700, pattern), QSize(600, 400)).toImage());
}

TEST_F(ZoomedPreviewsTest, TheBackdropCyclesFromTheBoxColour) {
    // A 1200 × 800 picture fits the box at 0.5 and fills it, so view x < 300 shows the transparent
    // half and x = 450 shows the red half.
    load(test::generated(1200, 800, [](int x, int) { return half_cut_out(x, 1200); }));
    const QColor box_colour(0x1A, 0x1A, 0x26);
    const QColor light(0x99, 0x99, 0x99), dark(0x66, 0x66, 0x66);
    // Two points in the transparent half on neighbouring squares of a checkerboard.
    const QPoint a(100, 200), b(108, 200), opaque(450, 200);
    const auto colours = [&] {
        const QImage shown = rendered(edited);
        return std::vector<QColor>{QColor(shown.pixel(a)), QColor(shown.pixel(b)),
                                   QColor(shown.pixel(opaque))};
    };
    using Colours = std::vector<QColor>;
    const QColor red(255, 0, 0);
    // Backdrops cycle in this order: box colour, checkerboard, white, black, then back to box
    // colour; the B key and the lock's button both step to the next one.
    EXPECT_EQ(edited->backdrop(), Backdrop::BOX_COLOUR);
    EXPECT_EQ(colours(), (Colours{box_colour, box_colour, red}));
    key(Qt::Key_B);
    EXPECT_EQ(edited->backdrop(), Backdrop::CHECKERBOARD);
    const Colours checks = colours();
    // The two neighbouring points have to fall on different squares, each of the two grey shades.
    EXPECT_NE(checks[0], checks[1]);
    for (const QColor& c : {checks[0], checks[1]}) {
        EXPECT_TRUE(c == light || c == dark) << c.name().toStdString();
    }
    EXPECT_EQ(checks[2], red);
    // At 100 % on the cut-out's edge as well.
    key(Qt::Key_1, Qt::ControlModifier);
    const QImage close_up = rendered(edited);
    // At 100 % the edge lies at picture x = 600, so points at 595 and 605 fall on either side of
    // it; to_view finds where each is drawn.
    const QColor left_of_edge(close_up.pixel(edited->to_view(QPointF(595, 400)).toPoint()));
    const QColor right_of_edge(close_up.pixel(edited->to_view(QPointF(605, 400)).toPoint()));
    EXPECT_TRUE(left_of_edge == light || left_of_edge == dark);
    EXPECT_EQ(right_of_edge, red);
    // Returns to fit first, because the sample points were chosen for the fit layout.
    key(Qt::Key_0, Qt::ControlModifier);
    key(Qt::Key_B);
    EXPECT_EQ(colours(), (Colours{Qt::white, Qt::white, red}));
    lock->backdrop_button()->click();
    EXPECT_EQ(colours(), (Colours{Qt::black, Qt::black, red}));
    lock->backdrop_button()->click();
    EXPECT_EQ(edited->backdrop(), Backdrop::BOX_COLOUR);
    EXPECT_EQ(colours(), (Colours{box_colour, box_colour, red}));
}

TEST_F(ZoomedPreviewsTest, HoldingToCompareShowsTheOriginalInTheSameRegion) {
    load(test::generated(1500, 1000, pattern));
    edit_to([](const QImage& in) { return test::solid(in.width(), in.height(), Qt::darkGreen); });
    // The same check runs at fit and after a zoom and pan, to show that the comparison keeps the
    // current region.
    for (const bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "at 100 %" : "at fit");
        if (zoomed) {
            key(Qt::Key_1, Qt::ControlModifier);
            drag(edited, {300, 200}, {200, 300});
        }
        const QImage edit = middle_of(rendered(edited));
        const QImage before = middle_of(rendered(original));
        ASSERT_NE(edit, before);

        // The press and the release are sent apart, so the held state can be checked between them.
        QTest::keyPress(window.get(), Qt::Key_Backslash);
        EXPECT_TRUE(edited->comparing());
        EXPECT_EQ(middle_of(rendered(edited)), before);
        QTest::keyRelease(window.get(), Qt::Key_Backslash);
        EXPECT_FALSE(edited->comparing());
        EXPECT_EQ(middle_of(rendered(edited)), edit);

        // Holding the lock's original button has to act just like holding the backslash key.
        QTest::mousePress(lock->original_button(), Qt::LeftButton);
        EXPECT_EQ(middle_of(rendered(edited)), before);
        QTest::mouseRelease(lock->original_button(), Qt::LeftButton);
        EXPECT_EQ(middle_of(rendered(edited)), edit);
    }
}

// The note shown over a box, if any: a label of its own, not the box's corner controls.
const QLabel* shown_note(const PreviewBox* box) {
    // Gives the first visible direct child label, or null when none is shown; the tests use null
    // to mean there is no note.
    for (const QLabel* label : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isVisible()) {
            return label;
        }
    }
    return nullptr;
}

QString shown_note_text(const PreviewBox* box) {
    const QLabel* note = shown_note(box);
    // An empty string when there is no note, so a failed comparison still prints something
    // readable.
    return note ? note->text() : QString();
}

// While the original shows in the edited box a badge says so; Ctrl+C is acknowledged by a brief
// note that goes by itself.
TEST_F(ZoomedPreviewsTest, ABadgeSaysTheOriginalShowsAndACopyIsNoted) {
    load(test::generated(300, 200, pattern));
    edit_to([](const QImage& in) { return test::solid(in.width(), in.height(), Qt::darkGreen); });
    EXPECT_EQ(shown_note(edited), nullptr);
    QTest::keyPress(window.get(), Qt::Key_Backslash);
    EXPECT_EQ(shown_note_text(edited), QStringLiteral("Original"));
    QTest::keyRelease(window.get(), Qt::Key_Backslash);
    EXPECT_EQ(shown_note(edited), nullptr);
    QTest::mousePress(lock->original_button(), Qt::LeftButton);
    EXPECT_EQ(shown_note_text(edited), QStringLiteral("Original"));
    QTest::mouseRelease(lock->original_button(), Qt::LeftButton);
    EXPECT_EQ(shown_note(edited), nullptr);

    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(shown_note_text(edited), QStringLiteral("Copied"));
    // qWaitFor runs events while it polls, for up to 5 seconds, giving the note's own timing the
    // chance to hide it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return shown_note(edited) == nullptr; }, 5000));
}

// In a box too narrow for both, the note moves below the box's controls instead of covering its
// "Original" button (as the boxes are at 1366 x 768 and scale 1.5).
TEST_F(ZoomedPreviewsTest, TheNoteKeepsClearOfTheBoxControls) {
    load(test::generated(300, 200, pattern));
    edit_to([](const QImage& in) { return test::solid(in.width(), in.height(), Qt::darkGreen); });
    // 600 leaves room for both the note and the controls, while 240 forces the note to move below
    // them.
    for (const int width : {600, 240}) {
        SCOPED_TRACE(width);
        // The size is set and events are run so the box's layout and the controls' positions
        // update before they are measured.
        edited->setFixedSize(width, 160);
        QCoreApplication::processEvents();
        const QWidget* button = lock->original_button();
        // The original button's rectangle, mapped into the box's own coordinates, so it can be
        // compared with the note's geometry.
        const QRect controls(button->mapTo(edited, QPoint(0, 0)), button->size());
        QTest::keyPress(window.get(), Qt::Key_Backslash);
        ASSERT_NE(shown_note(edited), nullptr);
        EXPECT_FALSE(shown_note(edited)->geometry().intersects(controls));
        QTest::keyRelease(window.get(), Qt::Key_Backslash);
        key(Qt::Key_C, Qt::ControlModifier);
        ASSERT_NE(shown_note(edited), nullptr);
        EXPECT_FALSE(shown_note(edited)->geometry().intersects(controls));
        // Below the controls but still in the upper half: with a height of 160, the top must be
        // under 80.
        EXPECT_LT(shown_note(edited)->geometry().top(), edited->height() / 2) << "near the top";
    }
}

// A clipped photo as a camera gives it: a body spread over the middle levels, a blown sky at
// 255 and 254 and shadows at 0 and 1, together far taller than any level of the body.
QColor clipped_photo(int x, int y) {
    // Bands 0–19 give 255, 20–29 give 254, 30–39 give 0, 40–44 give 1, and the rest is the body;
    // for example x = 7, y = 0 gives band 49, which is level 40 + 91 = 131.
    const int band = (x * 7 + y * 3) % 100;
    if (band < 30) {
        const int white = band < 20 ? 255 : 254;
        return QColor(white, white, white);
    }
    if (band < 45) {
        const int black = band < 40 ? 0 : 1;
        return QColor(black, black, black);
    }
    const int level = 40 + (x * 13 + y * 29) % 170;  // the body, over 170 levels
    return QColor(level, level, level);
}

// The body of a clipped photo's distribution fills the plot: the spikes at the ends are cut off
// at the top rather than setting the scale. A smooth photo keeps its tallest level at the top.
TEST_F(ZoomedPreviewsTest, TheHistogramsBodyIsReadableDespiteClippedSpikes) {
    load(test::generated(600, 400, clipped_photo));
    key(Qt::Key_H);
    ASSERT_TRUE(edited->histogram_shown());
    const ShownHistograms& counts = edited->histogram();
    const Histogram& luma = counts.channel[ShownHistograms::LUMA];
    // Guards the fixture itself: without tall spikes the check below would pass trivially.
    ASSERT_GT(luma[254], 10 * luma[120]) << "the fixture has its spikes";
    const double reference = double(histogram_plot_reference(counts));
    std::vector<double> body;
    for (int level = 40; level < 210; ++level) {
        // Each body level's height as a share of the plot, capped at 1 as the spikes are cut off;
        // sorted below so the median can be read.
        body.push_back(std::min(1.0, double(luma[std::size_t(level)]) / reference));
    }
    std::sort(body.begin(), body.end());
    EXPECT_GE(body[body.size() / 2], 0.5) << "the body's typical level fills half the plot";

    load(test::generated(600, 400, [](int x, int y) {
        // x + y goes up to 998, so levels run from 60 to 189, leaving levels 0 and 255 empty.
        const int level = 60 + (x + y) * 130 / 1000;  // smooth, no spike
        return QColor(level, level, level);
    }));
    const Histogram& smooth = edited->histogram().channel[ShownHistograms::LUMA];
    // With no spikes, the reference is the tallest count among levels 1 to 254.
    EXPECT_EQ(histogram_plot_reference(edited->histogram()),
              *std::max_element(smooth.begin() + 1, smooth.end() - 1));
}

// A 600 × 400 picture is its own preview, so its histogram is known exactly: every other pixel
// each way, 300 × 200, of which 75 × 200 in the red quarter.
TEST_F(ZoomedPreviewsTest, TheHistogramCountsTheEditedPreviewAndFollowsEdits) {
    load(test::generated(600, 400,
                         [](int x, int) { return x < 150 ? QColor(Qt::red) : QColor(Qt::black); }));
    // Hidden by default; H shows it, checks the lock's button and changes the box's rendering.
    EXPECT_FALSE(edited->histogram_shown());
    const QImage without = rendered(edited);
    key(Qt::Key_H);
    ASSERT_TRUE(edited->histogram_shown());
    EXPECT_TRUE(lock->histogram_button()->isChecked());
    EXPECT_NE(rendered(edited), without);
    const ShownHistograms& counts = edited->histogram();
    // 300 × 200 sampled pixels, of which 75 × 200 = 15000 fall in the red quarter and 45000 in the
    // black part.
    EXPECT_EQ(counts.pixels, 60000u);
    EXPECT_EQ(counts.channel[ShownHistograms::RED][255], 15000u);
    EXPECT_EQ(counts.channel[ShownHistograms::RED][0], 45000u);
    EXPECT_EQ(counts.channel[ShownHistograms::GREEN][0], 60000u);
    EXPECT_EQ(counts.channel[ShownHistograms::LUMA][76], 15000u);
    EXPECT_EQ(counts.channel[ShownHistograms::LUMA][0], 45000u);

    edit_to([](const QImage& in) { return test::solid(in.width(), in.height(), Qt::white); });
    // The histogram is recounted after the edit: every sampled pixel is now white, so 60000 fall
    // in level 255.
    EXPECT_EQ(edited->histogram().channel[ShownHistograms::RED][255], 60000u);
    EXPECT_EQ(edited->histogram().channel[ShownHistograms::LUMA][255], 60000u);
    key(Qt::Key_H);
    EXPECT_FALSE(edited->histogram_shown());
}

#ifdef VEXLORA_HAVE_QPA
// The offscreen screen (support/desktop_screen.json, by its name) at a device pixel ratio.
void set_device_pixel_ratio(double ratio) {
    // Asks the platform's native interface for its setConfiguration entry, casts it to a function
    // pointer and, if it exists, sets up a single 1920 × 1080 screen at 96 dpi with the given
    // ratio.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto set_configuration = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    ASSERT_NE(set_configuration, nullptr);
    const QJsonObject screen{{"name", "desktop"},    {"x", 0},         {"y", 0},
                             {"width", 1920},        {"height", 1080}, {"logicalDpi", 96},
                             {"logicalBaseDpi", 96}, {"dpr", ratio}};
    set_configuration(QJsonObject{{"screens", QJsonArray{screen}}}, native);
    // Lets the screen change reach the application before checking that the primary screen reports
    // the new ratio.
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio);
}

// Runs the zoom tests' set-up on a screen with a device pixel ratio of 2.
class HighDensityPreviewsTest : public ZoomedPreviewsTest {
  protected:
    void SetUp() override {
        // The ratio is set before the base set-up, so the window is created on the dense screen.
        set_device_pixel_ratio(2.0);
        ZoomedPreviewsTest::SetUp();
    }
    void TearDown() override {
        // The window is destroyed before the ratio goes back to 1, so tests that follow start on
        // an ordinary screen.
        window.reset();
        set_device_pixel_ratio(1.0);
    }
};

// On a screen of two device pixels per point, 100 % is one picture pixel per device pixel: the
// 600 × 400 box shows 1200 × 800 of the picture's pixels, each on its own device pixel.
TEST_F(HighDensityPreviewsTest, ActualPixelsAreDevicePixels) {
    load(test::generated(3000, 2000, pattern));
    ASSERT_EQ(edited->devicePixelRatioF(), 2.0);
    // Fit is drawn in device pixels: 3000 × 2000 reduced to 1200 × 800 for a 600 × 400 box.
    EXPECT_EQ(edited->pixmap().size(), QSize(1200, 800)) << "fit is sharp too";
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(edited->zoom_text(), "100 %");
    // At 100 %, 1200 × 800 picture pixels take up the box's 600 × 400 points, so one picture pixel
    // covers one device pixel.
    EXPECT_EQ(edited->to_view(QPointF(1200, 800)) - edited->to_view(QPointF(0, 0)),
              QPointF(600, 400));
    const QImage shown = edited->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(1200, 800));
    // Device rows 100 to 699; each device pixel's centre is halved into box points before it is
    // mapped to the picture.
    for (int y = 100; y < 700; ++y) {
        for (int x = 0; x < 1200; ++x) {
            const QPointF p = edited->to_picture(QPointF(x + 0.5, y + 0.5) / 2.0);
            ASSERT_EQ(QColor(shown.pixel(x, y)),
                      pattern(int(std::floor(p.x())), int(std::floor(p.y()))))
                << x << "," << y;
        }
    }
}
#endif

}  // namespace
}  // namespace vexlora
