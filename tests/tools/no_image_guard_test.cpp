// Every action that needs a picture refuses alike without one: the "No Image" warning and
// nothing else (no dialog, no computation, no snapshot, no file).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "window_helpers.h"

namespace vexlora {
namespace {

using Action = std::function<void(test::WindowFixture&)>;

// An ASSERT inside the lambda returns only from the lambda, so a missing button is recorded as a
// failure and the loop goes on to the next case.
Action click(const char* text) {
    return [text](test::WindowFixture& f) {
        QPushButton* button = test::button_named(f.window.get(), QString::fromLatin1(text));
        ASSERT_NE(button, nullptr) << text;
        button->click();
    };
}

// Takes a pointer to one of the window's slider fields. QSlider::setValue emits valueChanged only
// when the position actually changes.
Action move(QSlider* AdvancedVexlora::*slider, int position) {
    return
        [slider, position](test::WindowFixture& f) { ((*f.window).*slider)->setValue(position); };
}

TEST(NoImageGuard, EveryActionWarnsAndDoesNothingElse) {
    struct Case {
        const char* name;
        Action action;
    };
    // The cases cover the sliders, the buttons, and handlers called directly. Each must end in
    // exactly the same single warning.
    const std::vector<Case> cases = {
        {"brightness", move(&AdvancedVexlora::slider_brightness, 12)},
        {"contrast", move(&AdvancedVexlora::slider_contrast, 3)},
        {"colour vibrance", move(&AdvancedVexlora::slider_saturation, 0)},
        {"sharpness", move(&AdvancedVexlora::slider_sharpness, 20)},
        {"warmth", move(&AdvancedVexlora::slider_temperature, -4)},
        {"auto enhance", click("Auto Enhance")},
        {"noise reduction", click("Noise Reduction")},
        {"white balance", click("Auto White Balance")},
        {"smart sharpen", click("Smart Sharpen")},
        {"remove background", click("Remove Background")},
        {"replace background", click("Replace Background Image")},
        {"background colour", click("Change Background with Color")},
        {"blur background", click("Blur Background")},
        {"blur strength", [](test::WindowFixture& f) { f.window->apply_blur_background(15); }},
        {"resize",
         [](test::WindowFixture& f) {
             // The text is a well-formed size, so any refusal comes from the missing picture, not
             // from parsing.
             f.window->resize_input->setText(QStringLiteral("20x10"));
             click("Apply Resize")(f);
         }},
        {"preset",
         [](test::WindowFixture& f) {
             // Index 1 moves past the combo's first entry, so a selection is present when the
             // button is clicked.
             f.window->preset_combo->setCurrentIndex(1);
             click("Apply Preset Size")(f);
         }},
        {"export", click("Export Image")},
        {"icon",
         [](test::WindowFixture& f) {
             // A non-first icon choice is selected before clicking, so the guard is reached with a
             // choice made.
             f.window->iconify_combo->setCurrentIndex(1);
             click("Generate Icon (.ico)")(f);
         }},
        // Their buttons are disabled without a picture; the shortcuts and handlers still guard.
        {"save", [](test::WindowFixture& f) { f.window->save_edited_image(); }},
        {"reset", [](test::WindowFixture& f) { f.window->reset_edits(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window and document for every case keeps one case's state from leaking into the
        // next.
        test::WindowFixture f;
        // Any dialog shown, whether resize, icon or otherwise, fails the case.
        f.prompts->dialog_handler = [](QDialog&) -> int {
            ADD_FAILURE() << "a dialog was opened";
            return 0;
        };
        // The answer stays queued only if no colour was requested; the size check below proves
        // this.
        f.prompts->color_answers.push_back(QColor(Qt::white));  // stays unasked
        c.action(f);
        // ASSERT stops the case before last() is read when there is no message or more than one.
        ASSERT_EQ(f.prompts->messages.size(), 1u);
        EXPECT_EQ(f.prompts->last()->kind, QStringLiteral("warning"));
        EXPECT_EQ(f.prompts->last()->title, QStringLiteral("No Image"));
        EXPECT_EQ(f.prompts->last()->text, QStringLiteral("Please load an input image first."));
        EXPECT_TRUE(f.prompts->file_captions.empty());
        EXPECT_EQ(f.prompts->color_answers.size(), 1u);
        // No snapshot and no unsaved state: the document is exactly as it was before the action.
        EXPECT_TRUE(f.document().history().empty());
        EXPECT_FALSE(f.document().is_dirty());
        EXPECT_TRUE(f.document().edited_image().isNull());
        // All four button states must stay off, while the blur button remains enabled.
        EXPECT_EQ(f.document().button_states(), (ButtonStates{false, false, false, false}));
        EXPECT_TRUE(f.window->blur_button->isEnabled());
        // The fixture's temporary directory stays empty, so nothing was exported or saved.
        EXPECT_TRUE(QDir(f.dir.path()).isEmpty());
    }
}

}  // namespace
}  // namespace vexlora
