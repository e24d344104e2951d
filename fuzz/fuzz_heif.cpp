// HEIF and AVIF decoding from bytes: any input gives a working image or a readable exception,
// and its photo information is read without throwing.

#include <libheif/heif.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz_pictures.h"
#include "imaging/codecs/heif.h"
#include "imaging/working_image.h"

namespace {

constexpr qint64 FUZZ_PIXELS = 4096 * 4096;

// Claims up to the allocation limit are legitimate but make each run take seconds; their
// refusal above the limit has its own tests.
bool claims_huge_size(const QByteArray& bytes) {
    heif_context* context = heif_context_alloc();
    bool huge = false;
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()),
                                                   nullptr)
                .code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        huge = qint64(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle) >
               FUZZ_PIXELS;
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return huge;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vexlora::fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (claims_huge_size(bytes)) {
        return -1;  // not added to the corpus
    }
    vexlora::fuzz::require_picture_or_reason([&bytes] { return vexlora::decode_heif(bytes); });
    // The photo information is read from any bytes without throwing.
    (void)vexlora::read_heif_metadata(bytes);
    return 0;
}
