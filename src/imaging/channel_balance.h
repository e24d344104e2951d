#pragma once
// The table that balances one channel on its own: its mean level moves to about 128.

#include "imaging/channel_lut.h"
#include "imaging/histogram.h"

namespace vexlora {

// Maps level i to i × 128 / mean, truncated and limited to 0..255; the identity for an empty
// channel or one that is entirely 0.
ChannelLut balance_channel(const Histogram& histogram);

}  // namespace vexlora
