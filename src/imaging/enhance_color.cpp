/*
 * Changes colour strength by blending each channel with the pixel's own luma through one
 * BlendTable built for the factor. The rows are split across cores, and the output is always
 * opaque.
 */
#include "imaging/enhance_color.h"

#include "imaging/levels.h"
#include "imaging/parallel_rows.h"
#include "imaging/rgb_only.h"
#include "imaging/working_image.h"

namespace vexlora {

// Our own kernel: the blend needs the per-pixel luma, which no library call gives in one pass.
QImage enhance_color(const QImage& image, double factor) {
    const BlendTable blend(factor);
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(source.width(), source.height());
    const int width = source.width();
    uint8_t* out_bits = result.bits();
    const qsizetype out_stride = result.bytesPerLine();
    // Each call gets its own range of rows and writes only those rows of the result, so the
    // threads never share output.
    parallel_rows(source.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint8_t* in = source.constScanLine(y);
            uint8_t* out = out_bits + y * out_stride;
            for (int x = 0; x < width; ++x) {
                const int r = in[4 * x], g = in[4 * x + 1], b = in[4 * x + 2];
                const int grey = luma_level(r, g, b);
                out[4 * x] = blend(grey, r);
                out[4 * x + 1] = blend(grey, g);
                out[4 * x + 2] = blend(grey, b);
            }
            // Alpha is set after the channels; the source's alpha is never read.
            make_opaque_row(out, width);
        }
    });
    return result;
}

}  // namespace vexlora
