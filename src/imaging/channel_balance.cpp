/*
 * Scales a channel by 128 over its histogram's weighted mean, so the mean level lands near 128.
 */
#include "imaging/channel_balance.h"

#include <algorithm>
#include <cstdint>

namespace vexlora {

ChannelLut balance_channel(const Histogram& histogram) {
    uint64_t total = 0;
    uint64_t weighted = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        weighted += static_cast<uint64_t>(i) * histogram[i];
    }
    if (total == 0 || weighted == 0) {
        return identity_lut();
    }
    const double mean = static_cast<double>(weighted) / static_cast<double>(total);
    // For example, a mean of 64 gives factor 2: level 100 maps to 200, and 200 limits to 255.
    const double factor = 128.0 / mean;
    ChannelLut lut{};
    for (int i = 0; i < 256; ++i) {
        lut[i] = static_cast<uint8_t>(std::min(255.0, i * factor));  // truncated toward zero
    }
    return lut;
}

}  // namespace vexlora
