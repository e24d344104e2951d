/*
 * Picks which entry of an icon or cursor directory to decode. It checks the six-byte header, then
 * reads each sixteen-byte entry's real size from the PNG or bitmap data the entry points at. It
 * keeps the largest area within the allocation limit, breaking ties by bit depth.
 */
#include "imaging/codecs/icon_entries.h"

#include <QtEndian>
#include <cstdint>
#include <cstdlib>

#include "imaging/codecs/png_chunks.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr qint64 DIRECTORY_HEADER = 6;
constexpr qint64 ENTRY_BYTES = 16;

struct EntrySize {
    qint64 width;
    qint64 height;
};

const uchar* at(const QByteArray& data, qint64 offset) {
    return reinterpret_cast<const uchar*>(data.constData()) + offset;
}

// The picture's own size: the PNG header's, or the bitmap header's (whose height counts the
// colour rows and the mask rows); the directory's bytes when neither can be read.
EntrySize entry_size(const QByteArray& data, qint64 entry) {
    const uchar* bytes = at(data, entry);
    EntrySize size{bytes[0] ? bytes[0] : 256, bytes[1] ? bytes[1] : 256};
    const qint64 offset = qFromLittleEndian<quint32>(at(data, entry + 12));
    // The first branch needs 24 bytes, which cover the PNG signature and the IHDR width and height
    // at bytes 16 to 23. The bitmap branch needs the header-size field and the width and height at
    // bytes 4 to 11. The height is halved because it counts the mask rows too, so 64 gives 32.
    if (offset + 24 <= data.size() &&
        starts_png(QByteArrayView(data.constData() + offset, data.size() - offset))) {
        size = {qFromBigEndian<quint32>(at(data, offset + 16)),
                qFromBigEndian<quint32>(at(data, offset + 20))};
    } else if (offset + 12 <= data.size() && qFromLittleEndian<quint32>(at(data, offset)) >= 40) {
        size = {std::abs(qint64(qFromLittleEndian<qint32>(at(data, offset + 4)))),
                std::abs(qint64(qFromLittleEndian<qint32>(at(data, offset + 8)))) / 2};
    }
    return size;
}

}  // namespace

int largest_icon_entry(const QByteArray& data) {
    if (data.size() < DIRECTORY_HEADER) {
        return -1;
    }
    const quint16 reserved = qFromLittleEndian<quint16>(at(data, 0));
    const quint16 type = qFromLittleEndian<quint16>(at(data, 2));
    const quint16 count = qFromLittleEndian<quint16>(at(data, 4));
    // The header is rejected with -1 when its fields are bad, the directory is empty, or the
    // entries run past the data.
    if (reserved != 0 || (type != 1 && type != 2) || count == 0 ||
        data.size() < DIRECTORY_HEADER + count * ENTRY_BYTES) {
        return -1;
    }
    // best starts at 0, so when every entry exceeds the limit the first is returned.
    int best = 0;
    qint64 best_area = -1;
    int best_depth = -1;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = DIRECTORY_HEADER + i * ENTRY_BYTES;
        const EntrySize size = entry_size(data, entry);
        if (!fits_allocation_limit(size.width, size.height)) {
            continue;
        }
        const qint64 area = size.width * size.height;
        const int depth = qFromLittleEndian<quint16>(at(data, entry + 6));
        // Equal areas keep the earlier entry unless a later one has more bits per pixel.
        if (area > best_area || (area == best_area && depth > best_depth)) {
            best = i;
            best_area = area;
            best_depth = depth;
        }
    }
    return best;
}

}  // namespace vexlora
