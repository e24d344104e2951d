/*
 * Checks the first tab, "Image Filters", whose five sliders map integer positions to tone settings
 * in tenths. Each slider writes only its own field of the session's `ToneSettings`. The edited
 * image is always `filters::apply_tone` of the original picture with those settings. A run of
 * slider moves records one snapshot, and another tool's edit ends the run. Without a picture, a
 * move warns but still stores the setting, and a later load restores the defaults. Reset, and
 * setting changes made through the session, move the sliders and labels without recomputing or
 * snapshotting. The tests exercise the tab only through the window fixture's document, history and
 * prompt log.
 */
#include <gtest/gtest.h>

#include "support/test_helpers.h"
#include "support/window_fixture.h"
#include "tools/filters.h"
#include "ui/tabs/enhancement_tab.h"
#include "ui/tabs/filters_tab.h"

namespace vexlora {
namespace {

using test::value_label_of;

// One slider's expected range, starting position and starting label text, reached through a member
// pointer so that one loop covers all five rows.
struct Row {
    QSlider* FiltersTab::*field;
    const char* start_label;
    int minimum, maximum, start;
};

// The four factor sliders run from 0 to 20 and start at 10, shown as "1.0". Temperature runs from
// -10 to 10 and starts at 0, shown as "0.0".
const Row ROWS[] = {{&FiltersTab::slider_brightness, "1.0", 0, 20, 10},
                    {&FiltersTab::slider_contrast, "1.0", 0, 20, 10},
                    {&FiltersTab::slider_saturation, "1.0", 0, 20, 10},
                    {&FiltersTab::slider_sharpness, "1.0", 0, 20, 10},
                    {&FiltersTab::slider_temperature, "0.0", -10, 10, 0}};

TEST(FiltersTab, IsFirstWithFiveRowsAndLabelsFromTheStart) {
    test::WindowFixture f;
    FiltersTab& tab = f.tab<FiltersTab>();
    EXPECT_EQ(f.window->tabs->tabText(0), QStringLiteral("Image Filters"));
    for (const Row& row : ROWS) {
        QSlider* slider = tab.*row.field;
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), row.minimum);
        EXPECT_EQ(slider->maximum(), row.maximum);
        EXPECT_EQ(slider->value(), row.start);
        EXPECT_EQ(value_label_of(slider)->text(), QString::fromLatin1(row.start_label));
    }
    EXPECT_TRUE(f.prompts->messages.empty());  // building ran no handler
}

// Each slider writes its own setting and no other; the edited picture is the tone computation
// of exactly those settings.
TEST(FiltersTab, EachSliderWritesItsOwnSetting) {
    // The value is the slider position divided by ten, for example 13 gives 1.3 and -6 gives -0.6.
    struct Case {
        QSlider* FiltersTab::*field;
        double ToneSettings::*setting;
        int position;
        double value;
    };
    const Case cases[] = {
        {&FiltersTab::slider_brightness, &ToneSettings::filter_brightness, 13, 1.3},
        {&FiltersTab::slider_contrast, &ToneSettings::filter_contrast, 4, 0.4},
        {&FiltersTab::slider_saturation, &ToneSettings::filter_saturation, 17, 1.7},
        {&FiltersTab::slider_sharpness, &ToneSettings::filter_sharpness, 2, 0.2},
        {&FiltersTab::slider_temperature, &ToneSettings::filter_temperature, -6, -0.6}};
    const QImage picture = test::noisy_picture(24, 18);
    for (const Case& c : cases) {
        test::WindowFixture f;
        FiltersTab& tab = f.tab<FiltersTab>();
        f.load(picture);
        (tab.*c.field)->setValue(c.position);
        // The expected settings are the defaults with only this case's field changed, so the
        // equality check below fails if the move also wrote any other field.
        ToneSettings expected;
        expected.*c.setting = c.value;
        EXPECT_EQ(f.document().tone(), expected) << c.position;
        EXPECT_DOUBLE_EQ(f.document().tone().*c.setting, c.value);
        // The picture is recomputed from the original with the full settings, not by applying one
        // adjustment on top of the previous result.
        EXPECT_EQ(test::max_rgb_difference(f.document().edited_image(),
                                           filters::apply_tone(picture, expected)),
                  0)
            << c.position;
    }
}

// The label and the stored setting still follow the move (-3 shows "-0.3"), but the handler warns
// once and records no snapshot.
TEST(FiltersTab, WithoutAPictureAMoveWarnsAndRecordsNothing) {
    test::WindowFixture f;
    FiltersTab& tab = f.tab<FiltersTab>();
    tab.slider_temperature->setValue(-3);
    EXPECT_EQ(value_label_of(tab.slider_temperature)->text(), QStringLiteral("-0.3"));
    EXPECT_DOUBLE_EQ(f.document().tone().filter_temperature, -0.3);
    ASSERT_EQ(f.prompts->messages.size(), 1u);
    EXPECT_EQ(f.prompts->last()->title, QStringLiteral("No Image"));
    EXPECT_EQ(f.prompts->last()->text, QStringLiteral("Please load an input image first."));
    EXPECT_TRUE(f.document().history().empty());
    // Loading afterwards starts from the defaults.
    f.load(test::solid(8, 8, Qt::gray));
    // The load resets both the slider and the session's settings, so the earlier -0.3 is gone.
    EXPECT_EQ(tab.slider_temperature->value(), 0);
    EXPECT_EQ(f.document().tone(), ToneSettings{});
}

TEST(FiltersTab, ARunOfMovesSharesOneSnapshotAndRecomputesFromTheOriginal) {
    test::WindowFixture f;
    FiltersTab& tab = f.tab<FiltersTab>();
    const QImage picture = test::noisy_picture(40, 30);
    f.load(picture);
    tab.slider_brightness->setValue(12);
    tab.slider_brightness->setValue(14);
    tab.slider_temperature->setValue(5);
    // The three moves form one run, so only one snapshot exists, and it is the original picture
    // taken before the first move.
    EXPECT_EQ(f.document().history().size(), 1u);
    EXPECT_EQ(f.document().history().at(0), f.document().original_image());
    EXPECT_TRUE(f.document().is_dirty());
    EXPECT_TRUE(f.window->undo_button->isEnabled());
    // Brightness position 14 and temperature position 5 give 1.4 and 0.5, with the other factors
    // at 1.0. The earlier position 12 leaves no trace because every result is computed from the
    // original.
    const QImage expected = filters::apply_tone(picture, ToneSettings{1.4, 1.0, 1.0, 1.0, 0.5});
    EXPECT_EQ(test::max_rgb_difference(f.document().edited_image(), expected), 0);
    EXPECT_TRUE(test::all_opaque(f.document().edited_image()));

    // Another tool's edit ends the run: the next move records the tool's result.
    f.tab<EnhancementTab>().denoise_image();
    const QImage denoised = f.document().edited_image();
    tab.slider_contrast->setValue(5);
    // The history holds the original, the tone result saved by denoise, and the denoised picture
    // saved by this first move of a new run.
    ASSERT_EQ(f.document().history().size(), 3u);
    EXPECT_EQ(f.document().history().at(2), denoised);

    // Undo restores the tool's result and leaves the sliders where they are.
    f.window->undo_last_change();
    // Undo only restores the picture, so the contrast slider and its setting keep the moved value
    // of 0.5.
    EXPECT_EQ(f.document().edited_image(), denoised);
    EXPECT_EQ(tab.slider_contrast->value(), 5);
    EXPECT_DOUBLE_EQ(f.document().tone().filter_contrast, 0.5);
    EXPECT_TRUE(f.prompts->messages.empty());
}

// Reset puts the labels back to their start text, but the handlers that would recompute or
// snapshot must not fire.
TEST(FiltersTab, ResetEditsRestoresLabelsWithoutComputing) {
    test::WindowFixture f;
    FiltersTab& tab = f.tab<FiltersTab>();
    f.load(test::noisy_picture(20, 20));
    tab.slider_saturation->setValue(0);
    tab.slider_temperature->setValue(10);
    f.window->reset_edits();
    EXPECT_EQ(value_label_of(tab.slider_saturation)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(value_label_of(tab.slider_temperature)->text(), QStringLiteral("0.0"));
    // The handlers stayed silent: the edited image is still the original itself.
    EXPECT_EQ(f.document().edited_image().cacheKey(), f.document().original_image().cacheKey());
    EXPECT_TRUE(f.document().history().empty());
    EXPECT_FALSE(f.document().is_dirty());
    EXPECT_FALSE(f.window->undo_button->isEnabled());
}

// The sliders follow the session's tone settings, whoever changes them, and only "Remove Image"
// among the bottom actions leaves them where they are.
TEST(FiltersTab, SlidersFollowTheSessionsSettingsWithoutComputing) {
    test::WindowFixture f;
    FiltersTab& tab = f.tab<FiltersTab>();
    f.load(test::noisy_picture(12, 10));
    EditSession& session = f.window->edit_session();
    session.set_tone_setting(&ToneSettings::filter_contrast, 0.3);
    session.set_tone_setting(&ToneSettings::filter_temperature, -0.8);
    EXPECT_EQ(tab.slider_contrast->value(), 3);
    EXPECT_EQ(value_label_of(tab.slider_contrast)->text(), QStringLiteral("0.3"));
    EXPECT_EQ(tab.slider_temperature->value(), -8);
    EXPECT_EQ(value_label_of(tab.slider_temperature)->text(), QStringLiteral("-0.8"));
    EXPECT_EQ(tab.slider_brightness->value(), 10);
    // Followed, not moved by the user: no recomputation, no snapshot.
    EXPECT_EQ(f.document().edited_image().cacheKey(), f.document().original_image().cacheKey());
    EXPECT_TRUE(f.document().history().empty());

    // "Remove Image" keeps the session's tone settings and the sliders that follow them.
    f.window->clear_image();
    EXPECT_EQ(tab.slider_contrast->value(), 3);
    EXPECT_DOUBLE_EQ(f.document().tone().filter_contrast, 0.3);

    // Resetting the tone through the session moves the sliders back to 10 and 0 without any
    // warning, even though the picture is gone.
    session.reset_tone();
    EXPECT_EQ(tab.slider_contrast->value(), 10);
    EXPECT_EQ(tab.slider_temperature->value(), 0);
    EXPECT_EQ(value_label_of(tab.slider_temperature)->text(), QStringLiteral("0.0"));
    EXPECT_TRUE(f.prompts->messages.empty());  // no handler ran, so no "No Image" either
}

// A tone move turns transparent pixels opaque, and undo must bring the transparent cut-out back
// unchanged.
TEST(FiltersTab, AMoveMakesACutOutOpaqueAndUndoReturnsIt) {
    test::WindowFixture f;
    FiltersTab& tab = f.tab<FiltersTab>();
    f.load(test::solid(10, 10, QColor(40, 50, 60, 255)));
    const QImage cut_out = test::solid(10, 10, QColor(40, 50, 60, 0));
    // As a background removal would leave it.
    ASSERT_TRUE(test::apply_edit(*f.window, QStringLiteral("Removing background"),
                                 QStringLiteral("x"),
                                 [&cut_out](const QImage&) { return cut_out; }));
    tab.slider_sharpness->setValue(11);
    // The cut-out's alpha is 0, yet after the move the pixel reads back with alpha 255 and the
    // same RGB.
    EXPECT_EQ(test::pixel(f.document().edited_image(), 3, 3), QColor(40, 50, 60, 255));
    f.window->undo_last_change();
    EXPECT_EQ(f.document().edited_image(), cut_out);
}

}  // namespace
}  // namespace vexlora
