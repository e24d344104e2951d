#pragma once

#include <QImage>

#include "imaging/channel_lut.h"

namespace vexlora {

// Contrast by a factor as a table: the blend of every level with a uniform grey of the given
// level (the tone chain's contrast step, with the picture's mean luma).
ChannelLut contrast_lut(double factor, int grey_level);

}  // namespace vexlora
