// "Save Edited Image": the edited picture as a new numbered PNG beside the source.
#include <QDir>

#include "document/numbered_save.h"
#include "imaging/codecs/file_formats.h"
#include "imaging/codecs/photo_metadata.h"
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
    const QImage image = document().edited_image();
    const QString source = document().current_image_path();
    const PhotoMetadata metadata = document().metadata();
    const MetadataCorrections corrections = document().metadata_corrections();
    QString path;
    const bool saved = run_reporting_failure_offering_save_as(
        QStringLiteral("Saving image"), QStringLiteral("Could not save image"),
        [&path, &image, &source, &metadata, &corrections] {
            path = write_numbered_copy(
                source, with_photo_metadata(file_format(DEFAULT_FORMAT).encode(image), metadata,
                                            corrections));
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
