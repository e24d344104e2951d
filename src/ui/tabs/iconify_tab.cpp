/*
 * Builds the Iconify page, a size list with a button, and turns the chosen size into an icon file.
 * generate_icon checks for a picture and a chosen size, then writes the file inside the host's
 * failure-reporting run. The file goes beside the source picture, or into the pictures folder for
 * a pasted one, and its path is shown on success.
 */
#include "ui/tabs/iconify_tab.h"

#include <QComboBox>
#include <QDir>
#include <stdexcept>

#include "core/file_write.h"
#include "document/save_as.h"
#include "tools/export.h"
#include "ui/shell/prompts.h"
#include "ui/tabs/choice_tab.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {

void IconifyTab::build_iconify_tab() {
    iconify_combo = build_choice_tab(
        host_, QStringLiteral("Iconify (Generate .ICO)"), icon_size_items(), ICONIFY,
        [this] { generate_icon(); }, QStringLiteral("Iconify"));
}

void IconifyTab::generate_icon() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    const QString item = iconify_combo->currentText();
    // The placeholder item is not a size, so it gets a warning and nothing is written.
    if (item == QLatin1String(SELECT_ICON_SIZE_ITEM)) {
        host_.prompts().warning(host_.dialog_parent(), QStringLiteral("Missing"),
                                QStringLiteral("Please select an icon size."));
        return;
    }
    const QString source = host_.document().current_image_path();
    // A pasted picture has no folder of its own: its icon goes to the pictures folder.
    const QString path = icon_path(host_.document().is_pasted() ? pasted_naming_path() : source);
    const QImage image = host_.document().edited_image();
    const bool created = host_.run_reporting_failure(ICONIFY.busy(), ICONIFY.failure(), [&] {
        // The size is resolved inside the run, so a text that names no size throws and is reported
        // as the failure instead of writing anything.
        const std::optional<int> size = icon_size_of_item(item);
        if (!size) {
            throw std::invalid_argument(
                QStringLiteral("'%1' is not an icon size.").arg(item).toStdString());
        }
        write_file_atomically(path, icon_bytes(image, *size), source);
    });
    // The saved path is shown only when the write finished.
    if (created) {
        host_.prompts().information(
            host_.dialog_parent(), QStringLiteral("Icon Created"),
            QStringLiteral("Icon saved as:\n%1").arg(QDir::toNativeSeparators(path)));
    }
}

}  // namespace vexlora
