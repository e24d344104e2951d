// Reading a typed size, crop rectangle, subject's box, ratio or canvas layout: any text gives a
// value or a ParameterValueError, never anything else.

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tools/parameter_values.h"
#include "tools/subject_canvas.h"

namespace {

using namespace vexlora;

// Only DimensionsError counts as a refusal here; any other exception escapes, and the fuzzer
// reports it as a finding.
void check_size(const QString& text) {
    try {
        const Dimensions dimensions = parse_dimensions(text);
        // An empty width or height passes; a present one must be above zero.
        fuzz::require((!dimensions.width || *dimensions.width > 0) &&
                          (!dimensions.height || *dimensions.height > 0),
                      "a read size is positive or marked too large");
    } catch (const DimensionsError&) {
    }
}

// Taking the parser as a function pointer lets the crop and box readers share one property and one
// accepted exception type.
void check_rectangle(const QString& text, PixelRectangle (*parse)(const QString&)) {
    try {
        const PixelRectangle r = parse(text);
        fuzz::require(
            r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0,
            "a read rectangle has a positive size and lies right of and below the origin");
    } catch (const ParameterValueError&) {
    }
}

void check_ratio(const QString& text) {
    try {
        const AspectRatio ratio = parse_aspect_ratio(text);
        // The finiteness checks matter because the ratio's parts are floating point, where a
        // parsed infinity or NaN would otherwise satisfy nothing but also fail no comparison.
        fuzz::require(ratio.width > 0 && ratio.height > 0 && std::isfinite(ratio.width) &&
                          std::isfinite(ratio.height),
                      "a read ratio is positive and finite");
    } catch (const ParameterValueError&) {
    }
}

void check_canvas(const QString& text) {
    // The fill share is checked against the range of the first parameter declared for
    // SUBJECT_CANVAS, the same declaration handed to the reader.
    const ParameterDeclaration& parameter = SUBJECT_CANVAS.parameters[0];
    try {
        const CanvasLayout layout = read_canvas_layout(parameter, text);
        fuzz::require(layout.fill >= parameter.minimum && layout.fill <= parameter.maximum &&
                          (!layout.size.width || *layout.size.width > 0) &&
                          (!layout.size.height || *layout.size.height > 0),
                      "a read canvas has a positive size and a share within the range");
    } catch (const ParameterValueError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // QString::fromUtf8 turns invalid byte sequences into replacement characters, so every input
    // yields some text, and the same text goes to all five readers.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    check_size(text);
    check_rectangle(text, parse_crop_rectangle);
    check_rectangle(text, parse_box_rectangle);
    check_ratio(text);
    check_canvas(text);
    return 0;
}
