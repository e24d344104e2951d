/*
 * Checks that the second tab of the main window is "Image Enhancement" and that each of its four
 * buttons acts as a single undoable edit. Each button is clicked on a freshly loaded picture whose
 * alpha varies. The result must match, in RGB, the matching `enhancement` function applied to that
 * picture directly. Each result must also be fully opaque, mark the document dirty, add exactly
 * one history entry and show no prompt.
 */
#include <gtest/gtest.h>

#include "support/test_helpers.h"
#include "support/window_fixture.h"
#include "tools/enhancement.h"
#include "ui/tabs/enhancement_tab.h"

namespace vexlora {
namespace {

// Pairs a button's visible text with the function whose output the button's edit must reproduce.
struct Button {
    const char* text;
    QImage (*compute)(const QImage&);
};

const Button BUTTONS[] = {{"Auto Enhance", enhancement::auto_enhance},
                          {"Noise Reduction", enhancement::denoise},
                          {"Auto White Balance", enhancement::auto_white_balance},
                          {"Smart Sharpen", enhancement::smart_sharpen}};

// A new fixture per button keeps each edit's single history entry and dirty flag independent of
// the buttons before it.
TEST(EnhancementTab, IsSecondAndEachButtonIsAnEditOperation) {
    for (const Button& b : BUTTONS) {
        test::WindowFixture f;
        EXPECT_EQ(f.window->tabs->tabText(1), QStringLiteral("Image Enhancement"));
        const QImage picture = test::noisy_picture(30, 20);  // its alpha varies
        f.load(picture);
        QPushButton* button = test::button_named(f.window->tabs, QString::fromLatin1(b.text));
        ASSERT_NE(button, nullptr) << b.text;
        button->click();
        EXPECT_EQ(f.document().history().size(), 1u) << b.text;
        // Only RGB is compared, so the alpha of the direct computation does not matter here;
        // opacity is checked separately below.
        EXPECT_EQ(test::max_rgb_difference(f.document().edited_image(), b.compute(picture)), 0);
        EXPECT_TRUE(test::all_opaque(f.document().edited_image())) << b.text;
        EXPECT_TRUE(f.document().is_dirty());
        EXPECT_TRUE(f.prompts->messages.empty()) << b.text;
    }
}

// A second click works on the first result, not on the loaded picture, and records its own
// snapshot, so there are two entries.
TEST(EnhancementTab, SmartSharpenTwiceSharpensTwice) {
    test::WindowFixture f;
    const QImage picture = test::noisy_picture(30, 20);
    f.load(picture);
    f.tab<EnhancementTab>().smart_sharpen();
    f.tab<EnhancementTab>().smart_sharpen();
    EXPECT_EQ(f.document().history().size(), 2u);
    const QImage twice = enhancement::smart_sharpen(enhancement::smart_sharpen(picture));
    EXPECT_EQ(test::max_rgb_difference(f.document().edited_image(), twice), 0);
}

}  // namespace
}  // namespace vexlora
