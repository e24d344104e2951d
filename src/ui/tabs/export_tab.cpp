#include "ui/tabs/export_tab.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/file_write.h"
#include "tools/export.h"
#include "ui/shell/prompts.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {

void ExportTab::build_format_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host_.make_tab_page(page, QStringLiteral("Image Format Change"), 8);
    auto* row = new QHBoxLayout;
    format_combo = new QComboBox;
    format_combo->addItems(export_format_items());
    format_combo->setCurrentIndex(0);
    row->addWidget(format_combo);
    row->addWidget(host_.make_tool_button(EXPORT_IMAGE, [this] { export_format(); }));
    host_.finish_row_tab(page, layout, row, EXPORT_IMAGE.asset,
                         QStringLiteral("Image Format Change"));
}

void ExportTab::build_iconify_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host_.make_tab_page(page, QStringLiteral("Iconify (Generate .ICO)"), 8);
    auto* row = new QHBoxLayout;
    iconify_combo = new QComboBox;
    iconify_combo->addItems(icon_size_items());
    iconify_combo->setCurrentIndex(0);
    row->addWidget(iconify_combo);
    row->addWidget(host_.make_tool_button(ICONIFY, [this] { generate_icon(); }));
    host_.finish_row_tab(page, layout, row, ICONIFY.asset, QStringLiteral("Iconify"));
}

void ExportTab::export_format() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    const std::optional<ExportFormat> format = export_format_named(format_combo->currentText());
    const QString source = host_.document().current_image_path();
    const QString path = export_path(source, format.value_or(ExportFormat::Png));
    const QImage image = host_.document().edited_image();
    const bool exported = host_.run_reporting_failure_offering_save_as(
        EXPORT_IMAGE.busy(), EXPORT_IMAGE.failure(), [&] {
            write_file_atomically(path, export_bytes(image, format.value_or(ExportFormat::Png)),
                                  source);
        });
    if (!exported) {
        return;
    }
    host_.prompts().information(
        host_.dialog_parent(), QStringLiteral("Exported"),
        QStringLiteral("Image exported as:\n%1").arg(QDir::toNativeSeparators(path)));
}

void ExportTab::generate_icon() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    const QString item = iconify_combo->currentText();
    if (item == QLatin1String(SELECT_ICON_SIZE_ITEM)) {
        host_.prompts().warning(host_.dialog_parent(), QStringLiteral("Missing"),
                                QStringLiteral("Please select an icon size."));
        return;
    }
    const QString source = host_.document().current_image_path();
    const QString path = icon_path(source);
    const QImage image = host_.document().edited_image();
    const bool created = host_.run_reporting_failure(ICONIFY.busy(), ICONIFY.failure(), [&] {
        const std::optional<int> size = icon_size_of_item(item);
        if (!size) {
            throw std::invalid_argument(
                QStringLiteral("'%1' is not an icon size.").arg(item).toStdString());
        }
        write_file_atomically(path, icon_bytes(image, *size), source);
    });
    if (created) {
        host_.prompts().information(
            host_.dialog_parent(), QStringLiteral("Icon Created"),
            QStringLiteral("Icon saved as:\n%1").arg(QDir::toNativeSeparators(path)));
    }
}

}  // namespace vexlora
