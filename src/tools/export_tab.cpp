// The "Image Format Change" and "Iconify" tabs: files beside the source, document untouched.
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <new>

#include "app/assets.h"
#include "app/busy_runner.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "imaging/encode.h"
#include "tools/export.h"

namespace vexlora {
namespace {

// std::bad_alloc is given a fixed sentence of its own; any other exception shows its what() text
// as UTF-8.
QString describe(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        return QStringLiteral("Not enough memory for this picture.");
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

void AdvancedVexlora::build_format_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = make_tab_page(page, QStringLiteral("Image Format Change"), 8);
    auto* row = new QHBoxLayout;
    // Kept in format_combo so export_format can read the chosen item; index 0 is the first format
    // of the export list.
    format_combo = new QComboBox;
    format_combo->addItems(export_format_items());
    format_combo->setCurrentIndex(0);
    row->addWidget(format_combo);
    row->addWidget(
        make_button(QStringLiteral("Export Image"), ICON_FORMAT, [this] { export_format(); }));
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    add_tab(page, ICON_FORMAT, QStringLiteral("Image Format Change"));
}

void AdvancedVexlora::build_iconify_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = make_tab_page(page, QStringLiteral("Iconify (Generate .ICO)"), 8);
    auto* row = new QHBoxLayout;
    iconify_combo = new QComboBox;
    iconify_combo->addItems(icon_size_items());
    // Index 0 is the prompt item, so no size is chosen until the user picks one, and generate_icon
    // warns until then.
    iconify_combo->setCurrentIndex(0);
    row->addWidget(iconify_combo);
    row->addWidget(make_button(QStringLiteral("Generate Icon (.ico)"), ICON_ICONIFY,
                               [this] { generate_icon(); }));
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    add_tab(page, ICON_ICONIFY, QStringLiteral("Iconify"));
}

// Writes a new file beside the source and reports its path; the edited document itself is never
// changed.
void AdvancedVexlora::export_format() {
    if (!ensure_image_loaded()) {
        return;
    }
    // An unknown item falls back to PNG for both the path and the bytes, so the file's extension
    // and its encoding cannot disagree.
    const std::optional<ExportFormat> format = export_format_named(format_combo->currentText());
    const QString path =
        export_path(document().current_image_path, format.value_or(ExportFormat::Png));
    // The picture is taken into a local before the busy runner starts, and the worker lambda reads
    // that local by reference.
    const QImage image = document().edited_image;
    try {
        busy_runner().run_void(QStringLiteral("Exporting image"), [&] {
            write_file_atomically(path, export_bytes(image, format.value_or(ExportFormat::Png)));
        });
    } catch (const std::exception& error) {
        prompts().critical(this, QStringLiteral("Error"),
                           QStringLiteral("Export failed:\n%1").arg(describe(error)));
        return;
    }
    prompts().information(
        this, QStringLiteral("Exported"),
        QStringLiteral("Image exported as:\n%1").arg(QDir::toNativeSeparators(path)));
}

void AdvancedVexlora::generate_icon() {
    if (!ensure_image_loaded()) {
        return;
    }
    const QString item = iconify_combo->currentText();
    // The prompt item is recognised by its text before any parsing, so it draws a warning rather
    // than the "Iconify failed" box.
    if (item == QLatin1String(SELECT_ICON_SIZE_ITEM)) {
        prompts().warning(this, QStringLiteral("Missing"),
                          QStringLiteral("Please select an icon size."));
        return;
    }
    const QString path = icon_path(document().current_image_path);
    const QImage image = document().edited_image;
    try {
        // Parsing sits inside the try, so an unreadable item reaches the same failure box as an
        // encoding or write error, and so does icon_bytes' refusal of an unlisted size.
        const std::optional<int> size = icon_size_of_item(item);
        if (!size) {
            throw std::invalid_argument(
                QStringLiteral("'%1' is not an icon size.").arg(item).toStdString());
        }
        busy_runner().run_void(QStringLiteral("Creating icon"),
                               [&] { write_file_atomically(path, icon_bytes(image, *size)); });
        // Shown only once run_void has returned without throwing.
        prompts().information(
            this, QStringLiteral("Icon Created"),
            QStringLiteral("Icon saved as:\n%1").arg(QDir::toNativeSeparators(path)));
    } catch (const std::exception& error) {
        prompts().critical(this, QStringLiteral("Error"),
                           QStringLiteral("Iconify failed:\n%1").arg(describe(error)));
    }
}

}  // namespace vexlora
