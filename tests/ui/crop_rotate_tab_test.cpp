#include <gtest/gtest.h>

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
#include "ui/tabs/crop_overlay.h"
#include "ui/tabs/crop_rotate_tab.h"

namespace vexlora {
namespace {

using Transform = std::function<QImage(const QImage&)>;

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

TEST(CropRotateTab, UprightFollowsTheStoredTagUntilThePictureIsTurned) {
    test::WindowFixture f;
    CropRotateTab& tab = f.tab<CropRotateTab>();
    f.load(test::noisy_picture(6, 4));
    EXPECT_FALSE(tab.upright_button->isEnabled()) << "no tag";
    EXPECT_TRUE(tab.orientation_label->text().isEmpty());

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

TEST(CropRotateTab, StraightenTurnsTheFullPictureAndTheSliderComesBack) {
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
    EXPECT_EQ(tab.straighten_slider->value(), 0);
    EXPECT_EQ(tab.straighten_value_label->text(), QStringLiteral("0.0°"));
}

}  // namespace
}  // namespace vexlora
