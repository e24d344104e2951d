#pragma once
// What the picture decoders' fuzz targets share beyond fuzz_support.h.

#include <QImage>
#include <exception>

#include "fuzz_support.h"
#include "imaging/working_image.h"

namespace vexlora::fuzz {

// A decoder's answer to any bytes: a working image, or a refusal that says why.
template <class Decode>
void require_picture_or_reason(const Decode& decode) {
    try {
        const QImage image = decode();
        require(!image.isNull() && image.format() == WORKING_FORMAT,
                "a decoded picture is a working image");
    } catch (const std::exception& error) {
        require(error.what()[0] != '\0', "a refusal says why");
    }
}

}  // namespace vexlora::fuzz
