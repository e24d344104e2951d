/*
 * Drives the "Crop && Rotate" tab through a whole window. It checks the tab's place and controls,
 * quarter turns and flips as undoable edits, the upright button that follows a stored orientation
 * tag, crop mode by keyboard, and a straighten slider whose release turns the picture as it was
 * before straightening. It also checks the value labels that keep slider lengths fixed. Each test
 * builds its own WindowFixture and compares the document's images with the imaging functions
 * called directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "imaging/crop.h"
#include "imaging/flip.h"
#include "imaging/orientation.h"
#include "imaging/quarter_turn.h"
#include "imaging/straighten.h"
#include "support/test_helpers.h"
#include "support/window_fixture.h"
#include "tools/crop_rotate.h"
#include "ui/shell/preview_view.h"
#include "ui/tabs/crop_overlay.h"
#include "ui/tabs/crop_rotate_tab.h"
#include "ui/tabs/filters_tab.h"

namespace vexlora {
namespace {

using Transform = std::function<QImage(const QImage&)>;

// The slider range is in tenths of a degree, so ±450 is ±45.0° and the label starts at "0.0°".
TEST(CropRotateTab, ComesAfterTheOtherTabsWithItsControls) {
    test::WindowFixture f;
    const int last = f.window->tabs->count() - 1;
    EXPECT_EQ(f.window->tabs->tabText(last), QStringLiteral("Crop && Rotate"));  // shows one "&"
    EXPECT_EQ(f.window->tabs->tabText(last - 1), QStringLiteral("Iconify"));
    CropRotateTab& tab = f.tab<CropRotateTab>();
    const QStringList expected_first = {"Free", "Original", "1:1",  "4:5",
                                        "3:2",  "2:3",      "16:9", "9:16"};
    QStringList items;
    for (int i = 0; i < tab.ratio_combo->count(); ++i) {
        items << tab.ratio_combo->itemText(i);
    }
    EXPECT_EQ(items.mid(0, expected_first.size()), expected_first);
    EXPECT_TRUE(items.contains(QStringLiteral("Instagram Story (1080x1920)")));
    EXPECT_EQ(tab.straighten_slider->minimum(), -450);
    EXPECT_EQ(tab.straighten_slider->maximum(), 450);
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("0.0°"));
    EXPECT_TRUE(tab.apply_crop_button->isHidden());
}

// Rotate Left is expected to equal a 270° clockwise turn. Each case uses a new window, keeps the
// original image, records one edit, and survives undo and redo.
TEST(CropRotateTab, TurnsAndFlipsAreEditsThatUndoAndRedo) {
    const struct {
        const char* button;
        Transform expected;
    } cases[] = {
        {"Rotate Left",
         [](const QImage& i) { return turn_clockwise(i, QuarterTurn::Clockwise270); }},
        {"Rotate Right",
         [](const QImage& i) { return turn_clockwise(i, QuarterTurn::Clockwise90); }},
        {"Flip Horizontal", [](const QImage& i) { return flip(i, FlipAxis::Horizontal); }},
        {"Flip Vertical", [](const QImage& i) { return flip(i, FlipAxis::Vertical); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        test::WindowFixture f;
        const QImage picture = test::noisy_picture(5, 3);  // asymmetric, alpha varies
        f.load(picture);
        // Finds the button by its text anywhere inside the tab widget.
        test::button_named(f.window->tabs, QString::fromLatin1(c.button))->click();
        const QImage turned = c.expected(picture);
        EXPECT_EQ(f.document().edited_image(), turned);
        EXPECT_EQ(f.document().history().size(), 1u);
        EXPECT_TRUE(f.document().is_dirty());
        EXPECT_EQ(f.document().original_image(), picture);
        f.window->undo_last_change();
        EXPECT_EQ(f.document().edited_image(), picture);
        f.window->redo_last_change();
        EXPECT_EQ(f.document().edited_image(), turned);
        EXPECT_TRUE(f.prompts->messages.empty());
    }
}

// The upright button is enabled only for a picture loaded with an orientation tag. Applying the
// tag, or turning the picture by hand after the load, disables it again.
TEST(CropRotateTab, UprightFollowsTheStoredTagUntilThePictureIsTurned) {
    test::WindowFixture f;
    CropRotateTab& tab = f.tab<CropRotateTab>();
    f.load(test::noisy_picture(6, 4));
    EXPECT_FALSE(tab.upright_button->isEnabled()) << "no tag";
    EXPECT_TRUE(tab.orientation_label->text().isEmpty());

    // A 24×16 JPEG carrying orientation value 6. Applying it gives 16×24, as checked below.
    const QString phone =
        test::write_bytes(f.dir, QStringLiteral("phone.jpg"),
                          test::jpeg_with_orientation(test::solid(24, 16, QColor(30, 90, 200)), 6));
    ASSERT_TRUE(f.window->load_input_image(phone));
    EXPECT_TRUE(tab.upright_button->isEnabled());
    EXPECT_EQ(tab.orientation_label->text(), crop_rotate::orientation_description(6));
    const QImage stored = f.document().original_image();
    tab.upright_button->click();
    EXPECT_EQ(f.document().edited_image(), apply_orientation(stored, 6));
    EXPECT_EQ(f.document().edited_image().size(), QSize(16, 24));
    EXPECT_FALSE(tab.upright_button->isEnabled()) << "already upright";
    EXPECT_TRUE(tab.orientation_label->text().isEmpty());

    ASSERT_TRUE(f.window->load_input_image(phone));
    EXPECT_TRUE(tab.upright_button->isEnabled());
    tab.rotate_right();
    EXPECT_FALSE(tab.upright_button->isEnabled()) << "turned by hand since the load";
}

// 40×30 at 1:1 starts as a 30 square at x 5. Right moves it one pixel to x 6, and Shift+Left takes
// it to x 0. Esc then leaves with no edit and no dirty flag.
TEST(CropRotateTab, CropModeNudgesAppliesAndLeavesWithNothingChanged) {
    test::WindowFixture f;
    f.window->show();
    CropRotateTab& tab = f.tab<CropRotateTab>();
    const QImage picture = test::noisy_picture(40, 30);
    f.load(picture);
    tab.ratio_combo->setCurrentText(QStringLiteral("1:1"));
    tab.start_crop();
    ASSERT_TRUE(tab.cropping());
    EXPECT_FALSE(tab.apply_crop_button->isHidden());
    EXPECT_EQ(tab.crop_overlay()->frame().rect(), QRect(5, 0, 30, 30));
    QTest::keyClick(tab.crop_overlay(), Qt::Key_Right);
    EXPECT_EQ(tab.crop_overlay()->frame().rect(), QRect(6, 0, 30, 30));
    QTest::keyClick(tab.crop_overlay(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(tab.crop_overlay()->frame().rect(), QRect(0, 0, 30, 30));
    QTest::keyClick(tab.crop_overlay(), Qt::Key_Escape);
    EXPECT_FALSE(tab.cropping());
    EXPECT_EQ(f.document().edited_image(), picture);
    EXPECT_TRUE(f.document().history().empty());
    EXPECT_FALSE(f.document().is_dirty());

    tab.ratio_combo->setCurrentText(QStringLiteral("Free"));
    tab.start_crop();
    tab.ratio_combo->setCurrentText(QStringLiteral("16:9"));  // the frame follows the new ratio
    const QRect chosen = tab.crop_overlay()->frame().rect();
    EXPECT_EQ(chosen, QRect(0, 3, 40, 23));  // the odd row left over goes below
    QTest::keyClick(tab.crop_overlay(), Qt::Key_Return);
    EXPECT_FALSE(tab.cropping());
    EXPECT_EQ(f.document().edited_image(), picture.copy(chosen));  // alpha and all
    EXPECT_EQ(f.document().history().size(), 1u);
}

// A drag of the slider as the mouse makes it: pressed, moved to `position`, let go.
void drag_straighten_to(CropRotateTab& tab, int position) {
    // With the slider held down, value changes only preview. The release is what records the edit.
    tab.straighten_slider->setSliderDown(true);
    tab.straighten_slider->setValue(position);
    tab.straighten_slider->setSliderDown(false);  // the release applies it
}

// setValue without the slider held down moves the label and the preview only. apply_straighten
// records the -2.5° turn, and the slider keeps its value.
TEST(CropRotateTab, StraightenTurnsTheFullPictureAndTheSliderShowsTheAngle) {
    test::WindowFixture f;
    CropRotateTab& tab = f.tab<CropRotateTab>();
    const QImage picture = test::noisy_picture(60, 40);
    f.load(picture);
    tab.straighten_slider->setValue(-25);  // as a key would move it
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("-2.5°"));
    EXPECT_TRUE(f.document().history().empty()) << "only the preview turns while it moves";
    tab.apply_straighten();
    EXPECT_EQ(f.document().edited_image(), straighten(picture, -2.5));
    EXPECT_EQ(f.document().history().size(), 1u);
    EXPECT_EQ(tab.straighten_slider->value(), -25);
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("-2.5°"));
}

// A second correction turns the picture as it was before straightening, not the turned and cut
// one: +10.1° then -10.0° is one -10.0° turn of the picture, at its size.
TEST(CropRotateTab, ASecondCorrectionTurnsThePictureBeforeStraightening) {
    test::WindowFixture f;
    CropRotateTab& tab = f.tab<CropRotateTab>();
    const QImage picture = test::noisy_picture(120, 160);
    f.load(picture);
    drag_straighten_to(tab, 101);
    drag_straighten_to(tab, -100);
    EXPECT_EQ(f.document().edited_image(), straighten(picture, -10.0));
    EXPECT_EQ(tab.straighten_slider->value(), -100);
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("-10.0°"));
    drag_straighten_to(tab, 0);
    EXPECT_EQ(f.document().edited_image(), picture) << "back at 0.0° the picture returns exactly";
    EXPECT_EQ(f.document().history().size(), 3u) << "each release one edit";
    EXPECT_TRUE(f.prompts->messages.empty());
}

// Esc during a drag ends it: the rest of the drag and its release turn nothing, and the slider
// stays at the picture's angle.
TEST(CropRotateTab, EscDuringADragCancelsTheRestOfIt) {
    test::WindowFixture f;
    CropRotateTab& tab = f.tab<CropRotateTab>();
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->tabs->setCurrentIndex(f.window->tabs->count() - 1);
    const QImage picture = test::noisy_picture(60, 40);
    f.load(picture);
    drag_straighten_to(tab, 50);
    const QImage straightened = f.document().edited_image();

    tab.straighten_slider->setSliderDown(true);
    tab.straighten_slider->setValue(120);
    QTest::keyClick(tab.straighten_slider, Qt::Key_Escape);
    EXPECT_EQ(tab.straighten_slider->value(), 50);
    tab.straighten_slider->setValue(200);  // the mouse moves on after Esc
    EXPECT_EQ(tab.straighten_slider->value(), 50);
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("5.0°"));
    tab.straighten_slider->setSliderDown(false);
    QTest::qWait(0);
    EXPECT_EQ(f.document().edited_image(), straightened);
    EXPECT_EQ(f.document().history().size(), 1u);
    EXPECT_EQ(tab.straighten_slider->value(), 50);

    drag_straighten_to(tab, -30);  // the next drag works again
    EXPECT_EQ(f.document().edited_image(), straighten(picture, -3.0));
}

// Undo and redo take one release back each, and the slider follows them; another edit fixes the
// angle into the picture and the slider starts again at 0.0°.
TEST(CropRotateTab, TheSliderFollowsUndoRedoAndOtherEdits) {
    test::WindowFixture f;
    CropRotateTab& tab = f.tab<CropRotateTab>();
    const QImage picture = test::noisy_picture(120, 160);
    f.load(picture);
    drag_straighten_to(tab, 101);
    drag_straighten_to(tab, -100);
    f.window->undo_last_change();
    EXPECT_EQ(f.document().edited_image(), straighten(picture, 10.1));
    EXPECT_EQ(tab.straighten_slider->value(), 101);
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("10.1°"));
    f.window->undo_last_change();
    EXPECT_EQ(f.document().edited_image(), picture);
    EXPECT_EQ(tab.straighten_slider->value(), 0);
    f.window->redo_last_change();
    EXPECT_EQ(tab.straighten_slider->value(), 101);
    EXPECT_TRUE(f.document().history().size() == 1u);

    tab.rotate_right();  // fixes the angle
    const QImage turned = turn_clockwise(straighten(picture, 10.1), QuarterTurn::Clockwise90);
    EXPECT_EQ(f.document().edited_image(), turned);
    EXPECT_EQ(tab.straighten_slider->value(), 0);
    drag_straighten_to(tab, 20);
    EXPECT_EQ(f.document().edited_image(), straighten(turned, 2.0));
    f.window->reset_edits();
    EXPECT_EQ(tab.straighten_slider->value(), 0);
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("0.0°"));
}

// Red across, green down: a turn shows everywhere away from the middle.
QImage two_gradients(int width, int height) {
    // Red rises with x and green with y; at width 300, x 150 gives red 255 × 150 / 300 = 127. Blue
    // stays 90.
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixelColor(x, y, QColor(255 * x / width, 255 * y / height, 90));
        }
    }
    return picture;
}

// The mean difference of the middle half of two grabs of one box, per channel.
double middle_difference(const QImage& a, const QImage& b) {
    // Both grabs are converted to RGB32 and the second is scaled to the first's size. Only red and
    // green are summed, since blue is constant, and each pixel adds 2 to `count`, so the result is
    // a mean per channel.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32).scaled(left.size());
    double sum = 0;
    int count = 0;
    for (int y = left.height() / 4; y < left.height() * 3 / 4; ++y) {
        for (int x = left.width() / 4; x < left.width() * 3 / 4; ++x) {
            const QColor p = left.pixelColor(x, y), q = right.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green());
            count += 2;
        }
    }
    return sum / count;
}

// While the slider moves again, the preview turns the picture before straightening (the one the
// release turns), not the picture already turned.
TEST(CropRotateTab, ThePreviewTurnsThePictureBeforeStraightening) {
    // A 10.0° turn must differ from the unturned grab by more than 8 in the middle. A preview at 0
    // with the slider held down must come within 3 of the unturned grab.
    test::WindowFixture f;
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    CropRotateTab& tab = f.tab<CropRotateTab>();
    f.window->tabs->setCurrentIndex(f.window->tabs->count() - 1);
    f.load(two_gradients(300, 200));
    QCoreApplication::processEvents();
    QWidget* box = f.window->edited_preview();
    const QImage unturned = box->grab().toImage();
    drag_straighten_to(tab, 100);
    QCoreApplication::processEvents();
    const QImage turned = box->grab().toImage();
    ASSERT_GT(middle_difference(unturned, turned), 8) << "the fixture shows a turn";

    tab.straighten_slider->setSliderDown(true);
    tab.straighten_slider->setValue(0);
    QCoreApplication::processEvents();
    const QImage previewed = box->grab().toImage();  // the preview drawn over the box
    tab.straighten_slider->setSliderDown(false);
    EXPECT_LT(middle_difference(previewed, unturned), 3);
}

// The groove keeps its length whatever the value's text: the value labels keep one width for
// every value of their range, the straighten slider's and the tone sliders' alike.
TEST(CropRotateTab, TheSlidersKeepTheirLengthAsTheirValuesChange) {
    // For each slider, the width is recorded at several values, including the extremes and signed
    // values, after processEvents lets the layout settle. Every width must equal the first.
    test::WindowFixture f;
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    f.load(test::noisy_picture(30, 20));
    CropRotateTab& tab = f.tab<CropRotateTab>();
    FiltersTab& filters = f.tab<FiltersTab>();
    const struct {
        int tab_index;
        QSlider* slider;
        std::vector<int> positions;
    } cases[] = {
        {f.window->tabs->count() - 1, tab.straighten_slider, {0, -101, 450, -450, 5, -7}},
        {0, filters.slider_temperature, {0, -10, 10, -3, 1}},
        {0, filters.slider_brightness, {10, 0, 20, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "slider " << c.slider->minimum() << ".." << c.slider->maximum());
        f.window->tabs->setCurrentIndex(c.tab_index);
        std::vector<int> widths;
        for (int position : c.positions) {
            c.slider->setValue(position);  // the label follows as on any move
            QCoreApplication::processEvents();
            widths.push_back(c.slider->width());
        }
        for (int width : widths) {
            EXPECT_EQ(width, widths.front());
        }
    }
}

}  // namespace
}  // namespace vexlora
