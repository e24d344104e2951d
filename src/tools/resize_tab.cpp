// The "Resize Image" and "Social Media Presets" tabs and their actions.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/assets.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "tools/resize.h"

namespace vexlora {

void AdvancedVexlora::build_resize_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = make_tab_page(page, QStringLiteral("Resize (Manual)"), 8);
    auto* row = new QHBoxLayout;
    resize_input = new QLineEdit;
    resize_input->setPlaceholderText(QStringLiteral("Width x Height (e.g., 1920x1080)"));
    row->addWidget(resize_input);
    QPushButton* apply = make_button(RESIZE.text(), ICON_RESIZE, [this] { resize_manual(); });
    row->addWidget(apply);
    // Return in the field is a click on the button: the same feedback, the same action.
    connect(resize_input, &QLineEdit::returnPressed, apply, &QPushButton::click);
    finish_row_tab(page, layout, row, ICON_RESIZE, QStringLiteral("Resize Image"));
}

void AdvancedVexlora::build_social_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = make_tab_page(page, QStringLiteral("Export Presets (Social Media)"), 8);
    auto* row = new QHBoxLayout;
    preset_combo = new QComboBox;
    preset_combo->addItems(preset_items());
    preset_combo->setEditable(false);
    // Starts on the prompt item, so clicking Apply before choosing a preset gives the "Please
    // select a preset." warning.
    preset_combo->setCurrentIndex(0);
    row->addWidget(preset_combo);
    row->addWidget(make_button(PRESET_RESIZE.text(), ICON_SOCIAL, [this] { apply_preset(); }));
    finish_row_tab(page, layout, row, ICON_SOCIAL, QStringLiteral("Social Media Presets"));
}

void AdvancedVexlora::resize_manual() {
    // Nothing is read or warned about here until a picture is loaded.
    if (!ensure_image_loaded()) {
        return;
    }
    // The text is trimmed so that a field holding only spaces counts as missing rather than as
    // invalid.
    const QString text = resize_input->text().trimmed();
    if (text.isEmpty()) {
        prompts().warning(this, QStringLiteral("Missing"),
                          QStringLiteral("Please enter dimensions."));
        return;
    }
    Dimensions size;
    try {
        // The text is read before apply_edit, so a malformed size only warns and no edit is
        // started. A size too large to allocate is refused later, by resize_to inside the edit.
        size = parse_dimensions(text);
    } catch (const DimensionsError& error) {
        prompts().warning(this, QStringLiteral("Invalid"), QString::fromUtf8(error.what()));
        return;
    }
    // The size is captured by value and applied to the picture apply_edit passes in.
    apply_edit(RESIZE, [size](const QImage& edited) { return resize_to(edited, size); });
}

void AdvancedVexlora::apply_preset() {
    if (!ensure_image_loaded()) {
        return;
    }
    const QString item = preset_combo->currentText();
    const std::optional<QSize> size = preset_size(item);
    // The prompt item already has no size. Both cases get the same warning.
    if (item == QLatin1String(SELECT_PRESET_ITEM) || !size) {
        prompts().warning(this, QStringLiteral("Missing"),
                          QStringLiteral("Please select a preset."));
        return;
    }
    // Converted to Dimensions so that this path resizes through resize_to exactly as the preset
    // batch step does.
    const Dimensions dimensions{size->width(), size->height()};
    apply_edit(PRESET_RESIZE,
               [dimensions](const QImage& edited) { return resize_to(edited, dimensions); });
}

}  // namespace vexlora
