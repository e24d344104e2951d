#include "imaging/codecs/orientation_tag.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include "imaging/codecs/content_format.h"
#include "imaging/codecs/quiet_decoding.h"
#include "imaging/orientation.h"

namespace vexlora {
namespace {

// Qt's readers report the tag as the change it names; each tag names a different one.
int tag_of(QImageIOHandler::Transformations change) {
    using T = QImageIOHandler::Transformation;
    static const QImageIOHandler::Transformations BY_TAG[] = {
        T::TransformationNone,      T::TransformationNone,
        T::TransformationMirror,    T::TransformationRotate180,
        T::TransformationFlip,      T::TransformationFlipAndRotate90,
        T::TransformationRotate90,  T::TransformationMirrorAndRotate90,
        T::TransformationRotate270,
    };
    for (int tag = ORIENTATION_UPRIGHT; tag <= ORIENTATION_LAST; ++tag) {
        if (BY_TAG[tag] == change) {
            return tag;
        }
    }
    return ORIENTATION_UPRIGHT;
}

}  // namespace

int read_orientation_tag(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QuietDecoding quiet;
    QImageReader reader(&buffer);
    decide_format_from_content(reader, bytes.left(16));
    reader.setAutoTransform(false);  // the tag is reported; the pixels stay as stored
    if (!reader.canRead() || !reader.supportsOption(QImageIOHandler::ImageTransformation)) {
        return ORIENTATION_UPRIGHT;
    }
    return tag_of(reader.transformation());
}

}  // namespace vexlora
