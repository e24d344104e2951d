#pragma once

#include <QImage>

#include "imaging/channel_lut.h"

namespace vexlora {

// The blend of every level with a uniform grey of the given level.
ChannelLut contrast_lut(double factor, int grey_level);

// Contrast by a factor: blends with a uniform grey at the picture's mean luma (rounded to the
// nearest level); alpha 255.
QImage enhance_contrast(const QImage& image, double factor);

}  // namespace vexlora
