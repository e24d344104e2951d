#pragma once
// A window with fake prompts and a loaded picture, and ways to reach the tabs' widgets.

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "ui/shell/main_window.h"

namespace vexlora::test {

struct WindowFixture {
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    QTemporaryDir dir;
    std::unique_ptr<AdvancedVexlora> window;

    WindowFixture() {
        WindowServices services;
        services.prompts = prompts;
        window = std::make_unique<AdvancedVexlora>(services);
    }

    void load(const QImage& picture) {
        window->load_input_image(write_image(dir, QStringLiteral("photo.png"), picture));
    }

    const ImageDocument& document() const { return window->document(); }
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
