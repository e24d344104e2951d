// The default output: the editor's save, a PNG with all four channels.
#include "batch/registry.h"
#include "imaging/encode.h"

namespace vexlora::batch {
namespace {

const Registration png_format(OutputFormat{QStringLiteral("png"),
                                           [](const QImage& image, const OutputOptions&) {
                                               return encode_png(image, PngCompression::Default);
                                           }});

}  // namespace
}  // namespace vexlora::batch
