#pragma once
// The window as the window and tab tests open it: fake prompts, a scratch folder for the
// pictures, and ways to reach the tabs and their widgets through the tabs themselves.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "core/cancellation.h"
#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "ui/shell/main_window.h"
#include "ui/tabs/tool_tab.h"

namespace vexlora::test {

// The window's tab of class Tab; a test that asks for a tab the window lacks fails.
template <class Tab>
Tab& tab_of(const AdvancedVexlora& window) {
    for (const std::unique_ptr<ToolTab>& tab : window.tool_tabs()) {
        if (auto* found = dynamic_cast<Tab*>(tab.get())) {
            return *found;
        }
    }
    throw std::logic_error(std::string("the window has no tab ") + typeid(Tab).name());
}

// An edit operation through the window, as a tool's would run: `compute` on the busy runner,
// its failure reported under `failure_heading`.
inline bool apply_edit(AdvancedVexlora& window, const QString& operation,
                       const QString& failure_heading,
                       const std::function<QImage(const QImage&)>& compute) {
    return window.apply_cancellable_edit(
        operation, failure_heading,
        [compute](const Picture& edited, Cancellation&) { return compute(edited.pixels()); },
        PIXELS_ONLY);
}

// Makes the window the active one again if it is not, as a user's click on it would. A busy run
// that outlasts the progress dialog's delay shows the dialog, which takes the activation and, on
// the offscreen platform, leaves no window active when it hides; window shortcuts then go nowhere.
inline void activate_again(QWidget* window) {
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
}

// A key typed into the window, where a shortcut of the window can take it.
inline void press_in_window(QWidget* window, Qt::Key key,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    activate_again(window);
    QTest::keyClick(window, key, modifiers);
}

struct WindowFixture {
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    QTemporaryDir dir;
    std::unique_ptr<AdvancedVexlora> window;

    WindowFixture() { open(WindowServices{}); }

    // A new window with these services (the fixture's prompts unless they name others).
    void open(WindowServices services) {
        if (!services.prompts) {
            services.prompts = prompts;
        }
        window.reset();
        window = std::make_unique<AdvancedVexlora>(std::move(services));
    }

    void load(const QImage& picture) {
        window->load_input_image(write_image(dir, QStringLiteral("photo.png"), picture));
    }

    // The edited picture painted over with one colour, as one edit operation.
    void edit_to(QColor colour) {
        apply_edit(*window, QStringLiteral("Painting"), QStringLiteral("Paint failed"),
                   [colour](const QImage& in) { return solid(in.width(), in.height(), colour); });
    }

    const ImageDocument& document() const { return window->document(); }

    // The last box shown was of this kind, title and text.
    void expect_last(const char* kind, const QString& title, const QString& text) const {
        ASSERT_NE(prompts->last(), nullptr);
        EXPECT_EQ(prompts->last()->kind, kind);
        EXPECT_EQ(prompts->last()->title, title);
        EXPECT_EQ(prompts->last()->text, text);
    }

    template <class Tab>
    Tab& tab() const {
        return tab_of<Tab>(*window);
    }
};

// The value label beside a slider: the third widget of the slider's row.
inline QLabel* value_label_of(QSlider* slider) {
    const auto* page = slider->parentWidget()->layout();
    for (int i = 0; i < page->count(); ++i) {
        const QLayout* row = page->itemAt(i)->layout();
        if (row && row->count() == 3 && row->itemAt(1)->widget() == slider) {
            return qobject_cast<QLabel*>(row->itemAt(2)->widget());
        }
    }
    return nullptr;
}

inline QPushButton* button_named(QWidget* root, const QString& text) {
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace vexlora::test
