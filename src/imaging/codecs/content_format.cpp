#include "imaging/codecs/content_format.h"

#include "imaging/codecs/png_chunks.h"

namespace vexlora {

QByteArray format_by_signature(const QByteArray& head) {
    if (head.startsWith("\xff\xd8\xff")) {
        return "jpeg";
    }
    if (starts_png(head)) {
        return "png";
    }
    return {};
}

void decide_format_from_content(QImageReader& reader, const QByteArray& head) {
    const QByteArray format = format_by_signature(head);
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
        return;
    }
    reader.setFormat(format);
    // Else every plugin is still asked about the format before Qt's own reader.
    reader.setAutoDetectImageFormat(false);
}

}  // namespace vexlora
