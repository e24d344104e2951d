#include "imaging/codecs/ico.h"

// Our own ICO writer: Qt's shrinks a 512 × 512 picture to 256 × 256 without saying so.
#include <QtEndian>
#include <stdexcept>

#include "imaging/codecs/png.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr int DIRECTORY_SIZE = 6;
constexpr int ENTRY_SIZE = 16;

// The directory's size byte: 1..255 as is, 0 for 256 and above.
char size_byte(int pixels) {
    return char(pixels >= 256 ? 0 : pixels);
}

template <typename T>
void append_le(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

}  // namespace

QByteArray encode_ico(const QImage& image) {
    const QImage rgba = to_working_image(image);
    const QByteArray png = encode_png(rgba);
    QByteArray out;
    out.reserve(DIRECTORY_SIZE + ENTRY_SIZE + png.size());
    append_le<quint16>(out, 0);  // reserved
    append_le<quint16>(out, 1);  // type: icon
    append_le<quint16>(out, 1);  // one image
    out.append(size_byte(rgba.width()));
    out.append(size_byte(rgba.height()));
    out.append(char(0));          // no palette
    out.append(char(0));          // reserved
    append_le<quint16>(out, 1);   // colour planes
    append_le<quint16>(out, 32);  // bits per pixel
    append_le<quint32>(out, quint32(png.size()));
    append_le<quint32>(out, quint32(DIRECTORY_SIZE + ENTRY_SIZE));
    out.append(png);
    return out;
}

}  // namespace vexlora
