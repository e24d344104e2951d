// The touch-up mode through the window: the brushes driven by the mouse and keys on the edited
// preview, undo inside the mode, Esc leaving nothing, and Done as one undoable edit.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "support/window_fixture.h"
#include "ui/shell/preview_view.h"
#include "ui/tabs/background_tab.h"
#include "ui/tabs/touch_up_controls.h"
#include "ui/tabs/touch_up_overlay.h"

namespace vexlora {
namespace {

// The boundary between halves is W / 2 = 60, so pixels with x below 60 are opaque.
constexpr int W = 120;
constexpr int H = 80;

// A cut-out: the photo's left half opaque, its right half transparent.
QColor cut_out_pixel(int x, int y) {
    // Colour varies with x and y, so kept pixels can be checked exactly. At (90, 20) the colour is
    // (130, 80, 90).
    return QColor(40 + x, 60 + y, 90, x < W / 2 ? 255 : 0);
}

class TouchUp : public ::testing::Test, protected test::WindowFixture {
  protected:
    // The window is shown, so that mapped view points land on the visible overlay.
    void SetUp() override {
        window->show();
        load(test::generated(W, H, cut_out_pixel));
    }
    TouchUpControls& controls() { return *tab<BackgroundTab>().touch_up; }
    TouchUpOverlay* overlay() { return controls().overlay(); }
    const QImage& edited() { return document().edited_image(); }

    // The overlay's point over the picture's pixel (x, y).
    QPoint at(int x, int y) {
        // Adding 0.5 targets the pixel's centre, so the rounded view point falls inside pixel (x,
        // y).
        return window->edited_preview()->to_view(QPointF(x + 0.5, y + 0.5)).toPoint();
    }
    void stroke(Qt::MouseButton button, QPoint from, QPoint to,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Press, move and release form one stroke, and equal endpoints make a single dab.
        QTest::mousePress(overlay(), button, modifiers, from);
        QTest::mouseMove(overlay(), to);
        QTest::mouseRelease(overlay(), button, modifiers, to);
    }
    void start() {
        controls().start_touch_up();
        ASSERT_NE(overlay(), nullptr);
        // A radius of 6 keeps dabs local. A dab at (90, 20) cannot reach (90, 60).
        overlay()->set_radius(6);
    }
};

// An opaque solid picture disables the button. Calling start_touch_up directly still creates no
// overlay.
TEST_F(TouchUp, OnlyAPictureWithTransparencyOffersIt) {
    EXPECT_TRUE(controls().touch_up_button->isEnabled());
    EXPECT_TRUE(controls().done_button->isHidden());
    load(test::solid(W, H, QColor(1, 2, 3)));
    EXPECT_FALSE(controls().touch_up_button->isEnabled());
    controls().start_touch_up();
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(TouchUp, LeftKeepsRightAndAltRemoveAndEscLeavesNothing) {
    const QImage before = edited();
    start();
    EXPECT_FALSE(controls().done_button->isHidden());
    // A left dab on the transparent half restores the photo's colour at full alpha. A right dab
    // and an Alt+left dab erase parts of the opaque half.
    stroke(Qt::LeftButton, at(90, 20), at(90, 20));
    stroke(Qt::RightButton, at(20, 20), at(20, 20));
    stroke(Qt::LeftButton, at(20, 60), at(20, 60), Qt::AltModifier);
    const QImage& painted = overlay()->canvas().image();
    EXPECT_EQ(test::pixel(painted, 90, 20), QColor(40 + 90, 60 + 20, 90, 255)) << "kept, photo's";
    EXPECT_EQ(painted.pixelColor(20, 20).alpha(), 0);
    EXPECT_EQ(painted.pixelColor(20, 60).alpha(), 0);
    EXPECT_EQ(painted.pixelColor(90, 60).alpha(), 0) << "far from every stroke";
    // The strokes change only the overlay's canvas.
    EXPECT_EQ(edited(), before) << "the document waits for Done";

    QTest::keyClick(overlay(), Qt::Key_Escape);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(edited(), before);
    EXPECT_TRUE(document().history().empty());
    EXPECT_FALSE(document().is_dirty());
    EXPECT_FALSE(controls().touch_up_button->isHidden());
}

TEST_F(TouchUp, CtrlZUndoesAStrokeInsideTheMode) {
    start();
    stroke(Qt::RightButton, at(20, 20), at(30, 20));
    // copy() takes a deep snapshot that is independent of the canvas being painted.
    const QImage after_first = overlay()->canvas().image().copy();
    stroke(Qt::LeftButton, at(90, 50), at(100, 50));
    QTest::keyClick(overlay(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(overlay()->canvas().image(), after_first);
    QTest::keyClick(overlay(), Qt::Key_Z, Qt::ControlModifier);
    // The second undo returns the canvas to the edited image the mode started from.
    EXPECT_EQ(overlay()->canvas().image(), edited());
    EXPECT_TRUE(document().history().empty()) << "the document's own undo is untouched";
}

TEST_F(TouchUp, DoneIsOneEditThatUndoesAndRedoes) {
    const QImage before = edited();
    start();
    stroke(Qt::RightButton, at(20, 20), at(30, 20));
    stroke(Qt::LeftButton, at(90, 50), at(100, 50));
    // Return acts as Done and commits the strokes.
    QTest::keyClick(overlay(), Qt::Key_Return);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(prompts->messages.empty());
    const QImage after = edited();
    // (25, 20) lies on the erasing stroke and (95, 50) on the keeping stroke.
    EXPECT_EQ(after.pixelColor(25, 20).alpha(), 0);
    EXPECT_EQ(after.pixelColor(95, 50).alpha(), 255);
    EXPECT_EQ(document().history().size(), 1u);
    EXPECT_TRUE(document().is_dirty());
    // A single undo restores the whole image from before the mode, and redo brings the touched-up
    // image back.
    window->undo_last_change();
    EXPECT_EQ(edited(), before);
    window->redo_last_change();
    EXPECT_EQ(edited(), after);
}

TEST_F(TouchUp, DoneWithoutAStrokeRecordsNothing) {
    start();
    // Finishing with no strokes closes the mode and adds nothing to the history.
    controls().finish_touch_up();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(document().history().empty());
}

TEST_F(TouchUp, BracketsAndCtrlWheelSizeTheBrushThePlainWheelIsTheBoxs) {
    start();
    // One step up followed by two steps down must end below the starting radius of 6.
    QTest::keyClick(overlay(), Qt::Key_BracketRight);
    EXPECT_GT(overlay()->radius(), 6);
    QTest::keyClick(overlay(), Qt::Key_BracketLeft);
    QTest::keyClick(overlay(), Qt::Key_BracketLeft);
    EXPECT_LT(overlay()->radius(), 6);
    const double before = overlay()->radius();
    const QPointF centre = QPointF(overlay()->rect().center());
    // A 120 angle delta with Ctrl held is one wheel notch, which must grow the brush.
    QWheelEvent bigger(centre, overlay()->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay(), &bigger);
    EXPECT_GT(overlay()->radius(), before);

    // A plain wheel is left to the box beneath (a real wheel event goes on to the parent that
    // zooms; a synthesised one stops where it is ignored).
    const double radius = overlay()->radius();
    QWheelEvent zoom(centre, overlay()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay(), &zoom);
    // The plain wheel is left unaccepted and the radius stays the same, while the Ctrl wheel was
    // accepted.
    EXPECT_FALSE(zoom.isAccepted());
    EXPECT_TRUE(bigger.isAccepted());
    EXPECT_EQ(overlay()->radius(), radius);
}

}  // namespace
}  // namespace vexlora
