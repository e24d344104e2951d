// Picture decoding from bytes: any input gives a working image or a readable exception.

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz_pictures.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/jxl.h"
#include "imaging/working_image.h"

namespace {

// Claims up to the allocation limit are legitimate but make each run take seconds; their
// refusal above the limit has its own tests.
constexpr qint64 FUZZ_PIXELS = 4096 * 4096;

bool claims_huge_size(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * size.height() > FUZZ_PIXELS;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vexlora::fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // HEIF and JPEG XL have fuzz targets of their own, with their own size guards.
    if (vexlora::is_heif_content(bytes) || vexlora::is_jxl_content(bytes) ||
        claims_huge_size(bytes)) {
        return -1;  // not added to the corpus
    }
    vexlora::fuzz::require_picture_or_reason(
        [&bytes] { return vexlora::decode_image_bytes(bytes); });
    return 0;
}
