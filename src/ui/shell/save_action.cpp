// "Save Edited Image": the edited picture as a new numbered PNG beside the source.
#include <QDir>

#include "document/numbered_save.h"
#include "imaging/codecs/file_formats.h"
#include "ui/shell/main_window.h"
#include "ui/shell/prompts.h"

namespace vexlora {

void AdvancedVexlora::save_edited_image() {
    if (!ensure_image_loaded()) {
        return;
    }
    // No source to number beside: the user chooses where, in the pictures folder first.
    if (document().is_pasted()) {
        save_edited_image_as();
        return;
    }
    const Picture picture = document().edited_picture();
    const QString source = document().current_image_path();
    QString path;
    const bool saved = run_reporting_failure_offering_save_as(
        QStringLiteral("Saving image"), QStringLiteral("Could not save image"),
        [&path, &picture, &source] {
            path = write_numbered_copy(
                source,
                with_picture_facts(file_format(DEFAULT_FORMAT).encode(picture.pixels()), picture));
        });
    if (!saved) {
        return;
    }
    finish_save(path);
}

void AdvancedVexlora::finish_save(const QString& path) {
    session_.mark_saved();
    prompts().information(
        this, QStringLiteral("Saved"),
        QStringLiteral("Image saved as:\n%1").arg(QDir::toNativeSeparators(path)));
}

}  // namespace vexlora
