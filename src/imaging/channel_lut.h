#pragma once
// Per-channel 256-entry lookup tables on the RGB channels.

#include <QImage>
#include <array>
#include <cstdint>

namespace vexlora {

using ChannelLut = std::array<uint8_t, 256>;

// One table per channel, in R, G, B order.
struct RgbLuts {
    std::array<ChannelLut, 3> channel;
};

ChannelLut identity_lut();
RgbLuts identity_luts();
RgbLuts same_luts(const ChannelLut& lut);
bool is_identity(const ChannelLut& lut);
// The table that applies `first`, then `then`.
ChannelLut compose(const ChannelLut& first, const ChannelLut& then);
RgbLuts compose(const RgbLuts& first, const RgbLuts& then);

// Round(factor × x), clamped: the brightness table.
ChannelLut factor_lut(double factor);

// Passes each RGB channel through its table; the result is opaque (alpha 255), the input's
// alpha is dropped without compositing.
QImage apply_luts(const QImage& image, const RgbLuts& luts);

}  // namespace vexlora
