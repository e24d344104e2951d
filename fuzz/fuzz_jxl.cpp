// JPEG XL decoding from bytes: any input gives a working image or a readable exception, and its
// photo information is read without throwing.

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz_pictures.h"
#include "imaging/codecs/jxl.h"
#include "imaging/working_image.h"

namespace {

constexpr qint64 FUZZ_PIXELS = 4096 * 4096;

// Claims up to the allocation limit are legitimate but make each run take seconds; their
// refusal above the limit has its own tests.
bool claims_huge_size(const QByteArray& bytes) {
    const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO);
    JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                       size_t(bytes.size()));
    JxlBasicInfo info{};
    return JxlDecoderProcessInput(decoder.get()) == JXL_DEC_BASIC_INFO &&
           JxlDecoderGetBasicInfo(decoder.get(), &info) == JXL_DEC_SUCCESS &&
           qint64(info.xsize) * info.ysize > FUZZ_PIXELS;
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
    vexlora::fuzz::require_picture_or_reason([&bytes] { return vexlora::decode_jxl(bytes); });
    // The photo information is read from any bytes without throwing.
    (void)vexlora::read_jxl_metadata(bytes);
    return 0;
}
