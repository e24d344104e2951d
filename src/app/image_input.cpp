// Bringing a picture into the document, and showing the document in the two preview boxes.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <exception>

#include "app/main_window.h"
#include "app/previews.h"
#include "app/prompts.h"
#include "imaging/decode.h"

namespace vexlora {
namespace {

// A refresh that fails (e.g. memory for the pixmap) keeps the box's last picture: the document
// has changed already, and the window stays usable.
void show_image_in(QLabel* box, const QImage& image, const QString& empty_text) {
    if (!box) {
        return;
    }
    if (image.isNull()) {
        box->clear();
        box->setText(empty_text);
        return;
    }
    try {
        const QPixmap picture = image_to_qpixmap(image, box->size(), box->devicePixelRatioF());
        box->setText(QString());
        box->setPixmap(picture);
    } catch (const std::exception&) {
        // the box keeps its last picture
    }
}

}  // namespace

void AdvancedVexlora::browse_input() {
    const QString path =
        prompts().open_file(this, QStringLiteral("Select an Image File"), QString(),
                            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp);;All Files (*)"));
    if (!path.isEmpty()) {
        load_input_image(path);
    }
}

void AdvancedVexlora::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void AdvancedVexlora::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        return;
    }
    const QString path = urls.first().toLocalFile();
    if (!path.isEmpty()) {
        load_input_image(path);
    }
}

bool AdvancedVexlora::load_input_image(const QString& path) {
    // Decoding a large photo takes seconds: on the busy runner, like every long edit, and the
    // document changes only once the picture is decoded.
    QImage image;
    const bool decoded =
        run_guarded(QStringLiteral("Loading image"), QStringLiteral("Could not open image"),
                    [&image, path] { image = decode_image_file(path); });
    if (!decoded) {
        return false;
    }
    session_.load(path, image);
    if (input_line) {
        input_line->setText(QDir::toNativeSeparators(path));
    }
    reset_filters_to_default();
    return true;
}

void AdvancedVexlora::update_original_preview() {
    show_image_in(preview_original_label, document().original_image(), QStringLiteral("No image"));
}

void AdvancedVexlora::update_edited_preview() {
    show_image_in(preview_edited_label, document().edited_image(), QStringLiteral("No edits"));
}

}  // namespace vexlora
