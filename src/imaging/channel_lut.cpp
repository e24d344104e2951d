/*
 * Builds and combines 256-entry tables, then applies three of them to an image's RGB in one
 * parallel pass that also sets alpha to 255. Tables compose by lookup, so a chain of adjustments
 * can be folded into one table before any pixel is touched.
 */
#include "imaging/channel_lut.h"

#include <algorithm>

#include "imaging/levels.h"
#include "imaging/parallel_rows.h"
#include "imaging/rgb_only.h"
#include "imaging/working_image.h"

namespace vexlora {

ChannelLut identity_lut() {
    ChannelLut lut{};
    for (int i = 0; i < 256; ++i) {
        lut[i] = static_cast<uint8_t>(i);
    }
    return lut;
}

RgbLuts identity_luts() {
    return same_luts(identity_lut());
}

RgbLuts same_luts(const ChannelLut& lut) {
    return RgbLuts{{lut, lut, lut}};
}

bool is_identity(const ChannelLut& lut) {
    return lut == identity_lut();
}

ChannelLut compose(const ChannelLut& first, const ChannelLut& then) {
    ChannelLut lut{};
    for (int i = 0; i < 256; ++i) {
        // Order matters: if first maps 10 to 20 and then maps 20 to 5, the composed table maps 10
        // to 5.
        lut[i] = then[first[i]];
    }
    return lut;
}

RgbLuts compose(const RgbLuts& first, const RgbLuts& then) {
    RgbLuts luts;
    for (int c = 0; c < 3; ++c) {
        luts.channel[c] = compose(first.channel[c], then.channel[c]);
    }
    return luts;
}

ChannelLut factor_lut(double factor) {
    check_factor(factor, "factor");
    ChannelLut lut{};
    for (int i = 0; i < 256; ++i) {
        // Limited before rounding: a huge factor must not reach the int conversion.
        lut[i] = clamp_level(round_level(std::clamp(factor * i, -512.0, 512.0)));
    }
    return lut;
}

// Our own loop rather than cv::LUT: one pass that also sets alpha, on both cores.
QImage apply_luts(const QImage& image, const RgbLuts& luts) {
    // The loop reads four bytes per pixel from the converted source and writes into a separately
    // allocated result, so the input image is left unchanged.
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(source.width(), source.height());
    const int width = source.width();
    const uint8_t* in_bits = source.constBits();
    uint8_t* out_bits = result.bits();
    const qsizetype in_stride = source.bytesPerLine();
    const qsizetype out_stride = result.bytesPerLine();
    parallel_rows(source.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint8_t* in = in_bits + y * in_stride;
            uint8_t* out = out_bits + y * out_stride;
            for (int x = 0; x < width; ++x) {
                out[4 * x] = luts.channel[0][in[4 * x]];
                out[4 * x + 1] = luts.channel[1][in[4 * x + 1]];
                out[4 * x + 2] = luts.channel[2][in[4 * x + 2]];
            }
            // The loop above writes only the three colour bytes; the fourth byte of each pixel is
            // left to this call.
            make_opaque_row(out, width);
        }
    });
    return result;
}

}  // namespace vexlora
