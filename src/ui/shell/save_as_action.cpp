// "Save As" (Ctrl+Shift+S): the edited picture under a name the user chooses, and the offer of
// it when a save or an export fails.
#include <QDir>
#include <QFileInfo>

#include "core/file_write.h"
#include "document/save_as.h"
#include "tools/export.h"
#include "ui/shell/main_window.h"
#include "ui/shell/prompts.h"

namespace vexlora {
namespace {

// The label of the extra button in the failure box; choosing it restarts Save As.
const QString SAVE_AS_ACTION = QStringLiteral("Save As\u2026");

}  // namespace

void AdvancedVexlora::save_edited_image_as() {
    const QString source = document().current_image_path();
    // A pasted picture has no source file, so the proposed name is built from pasted_naming_path()
    // instead.
    save_edited_image_as(save_as_proposal(document().is_pasted() ? pasted_naming_path() : source));
}

void AdvancedVexlora::save_edited_image_as(const QString& proposed_path) {
    if (!ensure_image_loaded()) {
        return;
    }
    const QString source = document().current_image_path();
    QString proposed = proposed_path;
    // Answering "No" to the replace question goes back to the dialog, as a save dialog's own
    // question does; a refused name ends the action with its reason.
    for (;;) {
        const QString chosen = prompts().save_file(this, QStringLiteral("Save Edited Image As"),
                                                   proposed, save_file_filter());
        if (chosen.isEmpty()) {
            return;
        }
        // Turns a relative name into an absolute one and drops "." and ".." parts, so the source
        // comparison and the replace question both see the same path.
        const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
        const QFileInfo target(path);
        // The format comes from the name's ending; an unknown ending ends the action after the
        // warning, without reopening the dialog.
        const FileFormat* format = file_format_of_file(path);
        if (!format) {
            prompts().warning(this, QStringLiteral("Invalid"),
                              QStringLiteral("Cannot save as \"%1\":\nthe name must end in %2.")
                                  .arg(target.fileName(), save_as_extension_list()));
            return;
        }
        if (is_source_file(path, source)) {
            prompts().warning(
                this, QStringLiteral("Invalid"),
                QStringLiteral("The edited image is never saved over its source picture:\n%1")
                    .arg(QDir::toNativeSeparators(path)));
            return;
        }
        // exists() follows links, so a link whose target is gone reports false; isSymLink() still
        // counts it as a file that would be replaced.
        if ((target.exists() || target.isSymLink()) &&
            !prompts().confirm(this, QStringLiteral("Replace File"),
                               QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                   .arg(target.fileName()))) {
            // Declining reopens the dialog at the name just chosen rather than at the first
            // proposal.
            proposed = path;
            continue;
        }
        write_save_as(path, format->format);
        return;
    }
}

void AdvancedVexlora::write_save_as(const QString& path, ExportFormat format) {
    // The picture is taken once, before the write, so the lambda encodes a fixed copy.
    const Picture picture = document().edited_picture();
    const QString source = document().current_image_path();
    const bool saved = run_reporting_failure_offering_save_as(
        QStringLiteral("Saving image"), QStringLiteral("Could not save image"),
        [&path, &picture, format, &source] {
            write_file_atomically(path, export_bytes(picture, format), source);
        });
    if (saved) {
        finish_save(path);
    }
}

// Returns true only when the work succeeded. On failure it reports the error and may start a fresh
// Save As, yet still returns false: that nested save calls finish_save itself, so the caller must
// not call it a second time.
bool AdvancedVexlora::run_reporting_failure_offering_save_as(const QString& operation,
                                                             const QString& failure_heading,
                                                             const std::function<void()>& work) {
    const std::optional<QString> error = session_.run_reporting_failure(operation, work);
    if (!error) {
        return true;
    }
    const bool save_elsewhere = prompts().critical_with_action(
        this, QStringLiteral("Error"), QStringLiteral("%1:\n%2").arg(failure_heading, *error),
        SAVE_AS_ACTION);
    if (save_elsewhere) {
        // This Save As proposes a new name from scratch instead of the one that failed.
        save_edited_image_as();
    }
    return false;
}

}  // namespace vexlora
