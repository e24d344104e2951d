/*
 * Drives the Image Filters tab through the window's sliders and checks the document's tone
 * settings, undo history and edited picture. Each test builds its own window with fake prompts, so
 * a warning is recorded rather than shown. A slider position stands for a tenth of its setting,
 * and the edited picture must equal filters::apply_tone of the expected settings applied to the
 * loaded original. A run of slider moves shares one history snapshot until another tool's edit
 * ends the run.
 */
#include <gtest/gtest.h>

#include "../imaging/test_helpers.h"
#include "tools/filters.h"
#include "window_helpers.h"

namespace vexlora {
namespace {

using test::value_label_of;

// Reached through a member pointer to the window's slider field: the four factor sliders run 0 to
// 20 starting at 10 (1.0), and warmth runs −10 to 10 starting at 0.
struct Row {
    QSlider* AdvancedVexlora::*field;
    const char* start_label;
    int minimum, maximum, start;
};

const Row ROWS[] = {{&AdvancedVexlora::slider_brightness, "1.0", 0, 20, 10},
                    {&AdvancedVexlora::slider_contrast, "1.0", 0, 20, 10},
                    {&AdvancedVexlora::slider_saturation, "1.0", 0, 20, 10},
                    {&AdvancedVexlora::slider_sharpness, "1.0", 0, 20, 10},
                    {&AdvancedVexlora::slider_temperature, "0.0", -10, 10, 0}};

TEST(FiltersTab, IsFirstWithFiveRowsAndLabelsFromTheStart) {
    test::WindowFixture f;
    EXPECT_EQ(f.window->tabs->tabText(0), QStringLiteral("Image Filters"));
    for (const Row& row : ROWS) {
        QSlider* slider = (*f.window).*row.field;
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), row.minimum);
        EXPECT_EQ(slider->maximum(), row.maximum);
        EXPECT_EQ(slider->value(), row.start);
        // The label is the third widget of the slider's row, as value_label_of finds it.
        EXPECT_EQ(value_label_of(slider)->text(), QString::fromLatin1(row.start_label));
    }
    // A handler that fired while the window was built would have warned that no picture was
    // loaded.
    EXPECT_TRUE(f.prompts->messages.empty());  // building ran no handler
}

// Each slider writes its own setting and no other; the edited picture is the tone computation
// of exactly those settings.
TEST(FiltersTab, EachSliderWritesItsOwnSetting) {
    struct Case {
        QSlider* AdvancedVexlora::*field;
        double ToneSettings::*setting;
        int position;
        double value;
    };
    // The setting is the position divided by ten: 13 gives 1.3 and −6 gives −0.6.
    const Case cases[] = {
        {&AdvancedVexlora::slider_brightness, &ToneSettings::filter_brightness, 13, 1.3},
        {&AdvancedVexlora::slider_contrast, &ToneSettings::filter_contrast, 4, 0.4},
        {&AdvancedVexlora::slider_saturation, &ToneSettings::filter_saturation, 17, 1.7},
        {&AdvancedVexlora::slider_sharpness, &ToneSettings::filter_sharpness, 2, 0.2},
        {&AdvancedVexlora::slider_temperature, &ToneSettings::filter_temperature, -6, -0.6}};
    const QImage picture = test::noisy_picture(24, 18);
    for (const Case& c : cases) {
        // A fresh window per case starts from default settings, so only one field differs from
        // ToneSettings{}.
        test::WindowFixture f;
        f.load(picture);
        ((*f.window).*c.field)->setValue(c.position);
        ToneSettings expected;
        expected.*c.setting = c.value;
        EXPECT_EQ(f.document().tone(), expected) << c.position;
        EXPECT_DOUBLE_EQ(f.document().tone().*c.setting, c.value);
        EXPECT_EQ(test::max_rgb_difference(f.document().edited_image(),
                                           filters::apply_tone(picture, expected)),
                  0)
            << c.position;
    }
}

// Without a picture the setting and label still take the move (−3 gives −0.3), one "No Image"
// warning appears and no history is recorded.
TEST(FiltersTab, WithoutAPictureAMoveWarnsAndRecordsNothing) {
    test::WindowFixture f;
    f.window->slider_temperature->setValue(-3);
    EXPECT_EQ(value_label_of(f.window->slider_temperature)->text(), QStringLiteral("-0.3"));
    EXPECT_DOUBLE_EQ(f.document().tone().filter_temperature, -0.3);
    ASSERT_EQ(f.prompts->messages.size(), 1u);
    EXPECT_EQ(f.prompts->last()->title, QStringLiteral("No Image"));
    EXPECT_EQ(f.prompts->last()->text, QStringLiteral("Please load an input image first."));
    EXPECT_TRUE(f.document().history().empty());
    // Loading afterwards starts from the defaults.
    f.load(test::solid(8, 8, Qt::gray));
    EXPECT_EQ(f.window->slider_temperature->value(), 0);
    EXPECT_EQ(f.document().tone(), ToneSettings{});
}

// The three moves add one history entry, the original, and the result is computed from the
// original with the final settings {1.4, 1.0, 1.0, 1.0, 0.5}, not stacked on the earlier moves'
// results.
TEST(FiltersTab, ARunOfMovesSharesOneSnapshotAndRecomputesFromTheOriginal) {
    test::WindowFixture f;
    const QImage picture = test::noisy_picture(40, 30);
    f.load(picture);
    f.window->slider_brightness->setValue(12);
    f.window->slider_brightness->setValue(14);
    f.window->slider_temperature->setValue(5);
    EXPECT_EQ(f.document().history().size(), 1u);
    EXPECT_EQ(f.document().history().at(0), f.document().original_image());
    EXPECT_TRUE(f.document().is_dirty());
    EXPECT_TRUE(f.window->undo_button->isEnabled());
    const QImage expected = filters::apply_tone(picture, ToneSettings{1.4, 1.0, 1.0, 1.0, 0.5});
    EXPECT_EQ(test::max_rgb_difference(f.document().edited_image(), expected), 0);
    EXPECT_TRUE(test::all_opaque(f.document().edited_image()));

    // Another tool's edit ends the run: the next move records the tool's result.
    f.window->denoise_image();
    const QImage denoised = f.document().edited_image();
    f.window->slider_contrast->setValue(5);
    // Denoising records its own snapshot, and the contrast move then starts a new run whose
    // snapshot, at index 2, is the denoised picture.
    ASSERT_EQ(f.document().history().size(), 3u);
    EXPECT_EQ(f.document().history().at(2), denoised);

    // Undo restores the tool's result and leaves the sliders where they are.
    f.window->undo_last_change();
    EXPECT_EQ(f.document().edited_image(), denoised);
    EXPECT_EQ(f.window->slider_contrast->value(), 5);
    EXPECT_DOUBLE_EQ(f.document().tone().filter_contrast, 0.5);
    EXPECT_TRUE(f.prompts->messages.empty());
}

// The sliders return to their start without their handlers running; equal cache keys show the
// edited image still shares the original's data rather than holding a recomputed copy.
TEST(FiltersTab, ResetEditsRestoresLabelsWithoutComputing) {
    test::WindowFixture f;
    f.load(test::noisy_picture(20, 20));
    f.window->slider_saturation->setValue(0);
    f.window->slider_temperature->setValue(10);
    f.window->reset_edits();
    EXPECT_EQ(value_label_of(f.window->slider_saturation)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(value_label_of(f.window->slider_temperature)->text(), QStringLiteral("0.0"));
    // The handlers stayed silent: the edited image is still the original itself.
    EXPECT_EQ(f.document().edited_image().cacheKey(), f.document().original_image().cacheKey());
    EXPECT_TRUE(f.document().history().empty());
    EXPECT_FALSE(f.document().is_dirty());
    EXPECT_FALSE(f.window->undo_button->isEnabled());
}

// The tone computation sets every alpha to 255, so a move after a transparent cut-out shows its
// stored colours opaque, and undo brings the cut-out back from history.
TEST(FiltersTab, AMoveMakesACutOutOpaqueAndUndoReturnsIt) {
    test::WindowFixture f;
    f.load(test::solid(10, 10, QColor(40, 50, 60, 255)));
    const QImage cut_out = test::solid(10, 10, QColor(40, 50, 60, 0));
    // As a background removal would leave it.
    ASSERT_TRUE(f.window->apply_edit(QStringLiteral("Removing background"), QStringLiteral("x"),
                                     [&cut_out](const QImage&) { return cut_out; }));
    f.window->slider_sharpness->setValue(11);
    EXPECT_EQ(test::pixel(f.document().edited_image(), 3, 3), QColor(40, 50, 60, 255));
    f.window->undo_last_change();
    EXPECT_EQ(f.document().edited_image(), cut_out);
}

}  // namespace
}  // namespace vexlora
