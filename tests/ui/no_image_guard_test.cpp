// Every action that needs a picture refuses alike without one: the "No Image" warning and
// nothing else (no dialog, no computation, no snapshot, no file). Every declared tool with a
// control in the window is checked through that control.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "support/window_fixture.h"
#include "tools/tool_list.h"
#include "ui/tabs/background_tab.h"
#include "ui/tabs/iconify_tab.h"
#include "ui/tabs/resize_tab.h"
#include "ui/tabs/social_tab.h"

namespace vexlora {
namespace {

using Action = std::function<void(test::WindowFixture&)>;

// The slider beside the label with this text.
QSlider* slider_labelled(QWidget* root, const QString& text) {
    for (QSlider* slider : root->findChildren<QSlider*>()) {
        const QLayout* page = slider->parentWidget()->layout();
        for (int i = 0; page && i < page->count(); ++i) {
            const QLayout* row = page->itemAt(i)->layout();
            const auto* label = row && row->count() == 3
                                    ? qobject_cast<QLabel*>(row->itemAt(0)->widget())
                                    : nullptr;
            if (label && label->text() == text && row->itemAt(1)->widget() == slider) {
                return slider;
            }
        }
    }
    return nullptr;
}

// The tool's button clicked, or its slider moved to the far end.
Action use_control_of(const ToolDeclaration& tool) {
    return [&tool](test::WindowFixture& f) {
        if (QPushButton* button = test::button_named(f.window.get(), tool.text())) {
            if (button->isEnabled()) {
                button->click();
            } else {
                emit button->clicked();  // a control disabled without a picture still guards
            }
        } else if (QSlider* slider = slider_labelled(f.window.get(), tool.text())) {
            slider->setValue(slider->value() == slider->maximum() ? slider->minimum()
                                                                  : slider->maximum());
        } else {
            ADD_FAILURE() << "no control labelled " << tool.label;
        }
    };
}

struct Case {
    std::string name;
    Action action;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const ToolDeclaration* tool : tool_declarations()) {
        if (tool->label[0] != '\0') {
            all.push_back({tool->label, use_control_of(*tool)});
        }
    }
    // The window's own actions beside the tools.
    all.push_back({"blur strength", [](test::WindowFixture& f) {
                       f.tab<BackgroundTab>().apply_blur_background(15);
                   }});
    // Their buttons are disabled without a picture; the shortcuts and handlers still guard.
    all.push_back({"save", [](test::WindowFixture& f) { f.window->save_edited_image(); }});
    all.push_back({"reset", [](test::WindowFixture& f) { f.window->reset_edits(); }});
    return all;
}

TEST(NoImageGuard, EveryActionWarnsAndDoesNothingElse) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        test::WindowFixture f;
        f.prompts->dialog_handler = [](QDialog&) -> int {
            ADD_FAILURE() << "a dialog was opened";
            return 0;
        };
        f.prompts->color_answers.push_back(QColor(Qt::white));  // stays unasked
        // Every other input is there, so only the missing picture can refuse.
        f.tab<ResizeTab>().resize_input->setText(QStringLiteral("20x10"));
        f.tab<SocialTab>().preset_combo->setCurrentIndex(1);
        f.tab<IconifyTab>().iconify_combo->setCurrentIndex(1);
        c.action(f);
        ASSERT_EQ(f.prompts->messages.size(), 1u);
        EXPECT_EQ(f.prompts->last()->kind, QStringLiteral("warning"));
        EXPECT_EQ(f.prompts->last()->title, QStringLiteral("No Image"));
        EXPECT_EQ(f.prompts->last()->text, QStringLiteral("Please load an input image first."));
        EXPECT_TRUE(f.prompts->file_captions.empty());
        EXPECT_EQ(f.prompts->color_answers.size(), 1u);
        EXPECT_TRUE(f.document().history().empty());
        EXPECT_FALSE(f.document().is_dirty());
        EXPECT_TRUE(f.document().edited_image().isNull());
        EXPECT_EQ(f.document().button_states(), (ButtonStates{false, false, false, false}));
        EXPECT_TRUE(f.tab<BackgroundTab>().blur_button->isEnabled());
        EXPECT_TRUE(QDir(f.dir.path()).isEmpty());
    }
}

}  // namespace
}  // namespace vexlora
