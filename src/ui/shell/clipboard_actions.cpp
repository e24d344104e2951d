// Ctrl+V and Ctrl+C: pictures in from the clipboard as a new document, the edited picture out.
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/png.h"
#include "ui/shell/key_bindings.h"
#include "ui/shell/locked_previews.h"
#include "ui/shell/main_window.h"

namespace vexlora {
namespace {

const QString PNG_TYPE = QStringLiteral("image/png");

// The encoded picture formats another program offers, PNG first since it keeps alpha; vector
// drawings are not pictures the editor opens.
QString encoded_picture_type(const QMimeData& data) {
    const QStringList types = data.formats();
    if (types.contains(PNG_TYPE)) {
        return PNG_TYPE;
    }
    for (const QString& type : types) {
        if (type.startsWith(QStringLiteral("image/")) && !type.contains(QStringLiteral("svg"))) {
            return type;
        }
    }
    return QString();
}

QString first_local_file(const QMimeData& data) {
    if (!data.hasUrls() || data.urls().isEmpty()) {
        return QString();
    }
    return data.urls().first().toLocalFile();
}

// A line edit takes Ctrl+C for itself even with nothing selected. The read-only path field holds
// the focus when the window opens: there Ctrl+C copies a selection of its text, else the picture.
class CopyWithoutSelectionPasses : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* field = qobject_cast<QLineEdit*>(watched);
            if (field && !field->hasSelectedText() &&
                key_matches(KeyAction::Copy, static_cast<QKeyEvent&>(*event))) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void AdvancedVexlora::add_clipboard_shortcuts() {
    add_key_shortcuts(this, KeyAction::Paste, [this] { paste_from_clipboard(); });
    add_key_shortcuts(this, KeyAction::Copy, [this] { copy_edited_image(); });
    if (input_line) {
        input_line->installEventFilter(new CopyWithoutSelectionPasses(input_line));
    }
}

void AdvancedVexlora::paste_from_clipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) {
        return;
    }
    // A copied file loads as the file itself, with its orientation tag and profile.
    const QString path = first_local_file(*data);
    if (!path.isEmpty()) {
        load_input_image(path);
        return;
    }
    // The clipboard is read here, on the GUI thread; decoding and converting a large screenshot
    // run on the busy runner, as a load's decoding does.
    const QString type = encoded_picture_type(*data);
    if (!type.isEmpty()) {
        const QByteArray bytes = data->data(type);
        load_pasted([bytes] { return decode_picture_bytes(bytes).pixels(); });
    } else if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        load_pasted([image] { return working_image_of_picture(image); });
    }
}

void AdvancedVexlora::load_pasted(const std::function<QImage()>& work) {
    QImage picture;
    const bool decoded = run_reporting_failure(QStringLiteral("Pasting image"),
                                               QStringLiteral("Could not paste image"),
                                               [&picture, &work] { picture = work(); });
    if (!decoded) {
        return;
    }
    session_.load_pasted(picture);
    finish_load(QStringLiteral("Pasted picture"));
}

void AdvancedVexlora::copy_edited_image() {
    if (!document().is_loaded()) {
        return;
    }
    const QImage image = document().edited_image();
    QByteArray png;
    const bool encoded = run_reporting_failure(QStringLiteral("Copying image"),
                                               QStringLiteral("Could not copy image"),
                                               [&png, &image] { png = encode_png(image); });
    if (!encoded) {
        return;
    }
    // Both forms: programs that read PNG get the alpha exactly; others take Qt's image.
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(PNG_TYPE, png);
    QGuiApplication::clipboard()->setMimeData(data);
    locked_previews_->note_briefly(QStringLiteral("Copied"));
}

}  // namespace vexlora
