// Bringing a picture into the document, and showing the document in the two preview boxes.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/stop_flag.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/open_failure.h"
#include "imaging/codecs/readable_formats.h"
#include "ui/shell/main_window.h"
#include "ui/shell/preview_view.h"
#include "ui/shell/previews.h"
#include "ui/shell/prompts.h"

namespace vexlora {
namespace {

// A refresh that fails (e.g. memory for the pixmap) keeps the box's last picture: the document
// has changed already, and the window stays usable.
void show_image_in(QLabel* box, const QImage& image, const QString& empty_text) {
    if (!box) {
        return;
    }
    // The full picture, for the zoomed view.
    if (auto* view = qobject_cast<PreviewBox*>(box)) {
        view->set_picture(image);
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

// The reason names the file, so a picture given on the command line is recognised in the box.
QString naming_the_file(const QString& path, const QString& reason) {
    const QString shown = QDir::toNativeSeparators(path);
    if (reason.contains(path) || reason.contains(shown)) {
        return reason;
    }
    return QStringLiteral("%1: %2").arg(shown, reason);
}

// The previews' pixels count against the document's memory budget.
std::size_t preview_bytes(const QLabel* box) {
    if (!box) {
        return 0;
    }
    const QPixmap picture = box->pixmap();
    return std::size_t(picture.width()) * std::size_t(picture.height()) *
           std::size_t(std::max(picture.depth(), 0)) / 8;
}

}  // namespace

void AdvancedVexlora::browse_input() {
    const QString path = prompts().open_file(
        this, QStringLiteral("Select an Image File"), QString(),
        open_picture_filter() + QStringLiteral(";;All Files (*)"), all_pictures_filter());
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
    Picture picture;
    const bool decoded = run_reporting_failure(
        QStringLiteral("Loading image"), open_failure_heading(), [&picture, path] {
            try {
                picture = decode_picture_file(path);
            } catch (const Cancelled&) {
                throw;
            } catch (const std::runtime_error& error) {
                throw std::runtime_error(
                    naming_the_file(path, QString::fromUtf8(error.what())).toStdString());
            }
        });
    if (!decoded) {
        return false;
    }
    session_.load(path, std::move(picture));
    finish_load(QDir::toNativeSeparators(path));
    return true;
}

void AdvancedVexlora::finish_load(const QString& shown_source) {
    if (input_line) {
        input_line->setText(shown_source);
    }
    reset_filters_to_default();
}

void AdvancedVexlora::update_original_preview() {
    show_image_in(preview_original_label, document().original_image(), QStringLiteral("No image"));
    session_.set_preview_bytes(preview_bytes(preview_original_label) +
                               preview_bytes(preview_edited_label));
}

void AdvancedVexlora::update_edited_preview() {
    const QImage& edited = document().edited_image();
    // Unedited (just loaded, reset), the edited picture is the original's pixels: its box shows
    // the same pixmap rather than shrinking a large picture a second time on the GUI thread.
    const bool same_as_original = !edited.isNull() && preview_original_label &&
                                  preview_edited_label &&
                                  edited.cacheKey() == document().original_image().cacheKey() &&
                                  !preview_original_label->pixmap().isNull();
    if (same_as_original) {
        if (auto* view = qobject_cast<PreviewBox*>(preview_edited_label)) {
            view->set_picture(edited);
        }
        preview_edited_label->setText(QString());
        preview_edited_label->setPixmap(preview_original_label->pixmap());
    } else {
        show_image_in(preview_edited_label, edited, QStringLiteral("No edits"));
    }
    session_.set_preview_bytes(preview_bytes(preview_original_label) +
                               preview_bytes(preview_edited_label));
}

}  // namespace vexlora
