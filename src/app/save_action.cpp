// "Save Edited Image": the edited picture as a new numbered PNG beside the source.
#include <QDir>
#include <exception>
#include <new>

#include "app/busy_runner.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "document/numbered_save.h"
#include "imaging/encode.h"

namespace vexlora {

// Encodes the edited picture as PNG and writes it with write_numbered_copy on the busy runner,
// next to the source path. On success it marks the document saved, refreshes the buttons and shows
// where the file went.
void AdvancedVexlora::save_edited_image() {
    if (!ensure_image_loaded()) {
        return;
    }
    // The image and the source path are captured by value into the lambda, so the work on the
    // runner does not reach back into the document.
    const QImage image = document().edited_image;
    const QString source = document().current_image_path;
    QString path;
    try {
        path = busy_runner().run<QString>(QStringLiteral("Saving image"), [image, source] {
            return write_numbered_copy(source, encode_png(image));
        });
    } catch (const std::bad_alloc&) {
        prompts().critical(
            this, QStringLiteral("Error"),
            QStringLiteral("Could not save image:\nNot enough memory for this picture."));
        return;
    } catch (const std::exception& error) {
        prompts().critical(
            this, QStringLiteral("Error"),
            QStringLiteral("Could not save image:\n%1").arg(QString::fromUtf8(error.what())));
        return;
    }
    // Reached only when the write returned a path, so a failed save leaves the document's saved
    // state as it was.
    document().mark_saved();
    update_buttons_state();
    prompts().information(
        this, QStringLiteral("Saved"),
        QStringLiteral("Image saved as:\n%1").arg(QDir::toNativeSeparators(path)));
}

}  // namespace vexlora
