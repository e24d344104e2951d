// Reading a typed size: any text gives a size or a DimensionsError, never anything else.

#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tools/resize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const vexlora::Dimensions dimensions = vexlora::parse_dimensions(text);
        vexlora::fuzz::require((!dimensions.width || *dimensions.width > 0) &&
                                   (!dimensions.height || *dimensions.height > 0),
                               "a read size is positive or marked too large");
    } catch (const vexlora::DimensionsError&) {
    }
    return 0;
}
