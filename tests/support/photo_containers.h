#pragma once
// The photo with the known information (support/photo_metadata_probe.h) in every container that
// carries photo information, each made here with that format's own writer: exiv2 for JPEG, WebP
// and TIFF, the editor's PNG writer for eXIf and iTXt, libheif for HEIC and AVIF (Exif and XMP
// items), libjxl for JPEG XL (Exif and "xml " boxes, plain and Brotli-compressed).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <vector>

#include "imaging/codecs/photo_metadata.h"
#include "imaging/codecs/png.h"
#include "support/photo_metadata_probe.h"
#include "support/picture_encoders.h"

namespace vexlora::test {

struct PhotoContainer {
    QString name;       // "HEIC"
    QString extension;  // "heic"
    QByteArray bytes;
};

// The picture by Qt's writer for `format`; empty where this build has none.
inline QByteArray written_by_qt(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(picture) ? bytes : QByteArray();
}

// Every container this build can write (HEIC needs an HEVC encoder, WebP and TIFF Qt's plugins).
// The photo is 40 × 20, its orientation tag `orientation`.
inline std::vector<PhotoContainer> known_photo_containers(int orientation = 1) {
    const QImage picture = noisy_picture(40, 20).convertToFormat(QImage::Format_RGB888);
    const PhotoMetadata known = read_photo_metadata(known_photo_jpeg(orientation));
    std::vector<PhotoContainer> containers;
    const auto add = [&containers](const char* name, const char* extension, QByteArray bytes) {
        if (!bytes.isEmpty()) {
            containers.push_back(
                {QString::fromLatin1(name), QString::fromLatin1(extension), bytes});
        }
    };
    add("JPEG", "jpg", known_photo_jpeg(orientation));
    add("PNG", "png",
        with_photo_metadata(encode_png(picture), known, {picture.size(), orientation}));
    for (const auto& [name, format] : {std::pair{"WebP", "webp"}, std::pair{"TIFF", "tiff"}}) {
        const QByteArray plain = written_by_qt(picture, format);
        add(name, format, plain.isEmpty() ? plain : with_known_metadata(plain, orientation));
    }
    HeifOptions heif;
    heif.exif = QByteArray("Exif\0\0", 6) + known.exif;  // the item's offset then points past it
    heif.xmp = known.xmp;
    heif.codec = HeifCodec::Hevc;
    add("HEIC", "heic", encode_heif(picture, heif));
    heif.codec = HeifCodec::Av1;
    add("AVIF", "avif", encode_heif(picture, heif));
    JxlOptions jxl;
    jxl.exif = known.exif;
    jxl.xmp = known.xmp;
    add("JPEG XL", "jxl", encode_jxl(picture, jxl));
    jxl.compressed_boxes = true;
    add("JPEG XL, compressed boxes", "jxl", encode_jxl(picture, jxl));
    return containers;
}

}  // namespace vexlora::test
