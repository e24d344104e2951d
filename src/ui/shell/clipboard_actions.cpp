// Ctrl+V and Ctrl+C: pictures in from the clipboard as a new document, the edited picture out.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/png.h"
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

}  // namespace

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
        load_pasted([bytes] { return decode_picture_bytes(bytes).image; });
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
}

}  // namespace vexlora
