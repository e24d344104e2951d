#include "ui/tabs/export_tab.h"

#include <QComboBox>
#include <QDir>

#include "core/file_write.h"
#include "document/save_as.h"
#include "tools/export.h"
#include "ui/shell/prompts.h"
#include "ui/tabs/choice_tab.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {
namespace {

// The page's heading and the tab's title.
const char* const TITLE = "Image Format Change";

}  // namespace

void ExportTab::build_format_tab() {
    format_combo = build_choice_tab(
        host_, QString::fromLatin1(TITLE), export_format_items(), EXPORT_IMAGE,
        [this] { export_format(); }, QString::fromLatin1(TITLE));
}

void ExportTab::export_format() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    // The combo box offers only the export list's names; a text it could not name writes the
    // default format.
    const ExportFormat format =
        export_format_named(format_combo->currentText()).value_or(DEFAULT_FORMAT);
    if (host_.document().is_pasted()) {
        // No source to write beside: Save As, in the pictures folder, in the chosen format.
        host_.save_edited_image_as(export_path(pasted_naming_path(), format));
        return;
    }
    const QString source = host_.document().current_image_path();
    const QString path = export_path(source, format);
    const Picture picture = host_.document().edited_picture();
    const bool exported = host_.run_reporting_failure_offering_save_as(
        EXPORT_IMAGE.busy(), EXPORT_IMAGE.failure(),
        [&] { write_file_atomically(path, export_bytes(picture, format), source); });
    if (!exported) {
        return;
    }
    host_.prompts().information(
        host_.dialog_parent(), QStringLiteral("Exported"),
        QStringLiteral("Image exported as:\n%1").arg(QDir::toNativeSeparators(path)));
}

}  // namespace vexlora
