#pragma once
// The tone sliders' four factor enhancements, each written out on its own as its definition
// reads: the oracle the fused tone chain (imaging/tone_chain.h) is held against. The program
// itself runs only the chain.

#include <QImage>

namespace vexlora::test {

// Brightness by a factor: every RGB value x becomes f × x (rounded, clamped); alpha 255.
QImage enhance_brightness(const QImage& image, double factor);

// Contrast by a factor: blends with a uniform grey at the picture's mean luma (rounded to the
// nearest level); alpha 255.
QImage enhance_contrast(const QImage& image, double factor);

// Colour by a factor: blends every pixel with its own luma (BT.601, rounded to the nearest
// level) copied into all three channels; alpha 255. Factor 0 gives greyscale.
QImage enhance_color(const QImage& image, double factor);

// Sharpness by a factor: blends with the picture smoothed by 1 1 1 / 1 5 1 / 1 1 1 over 13
// (edge pixels repeated beyond the border; smoothed value rounded to the nearest level);
// alpha 255. Factor 0 gives the smoothed picture.
QImage enhance_sharpness(const QImage& image, double factor);

}  // namespace vexlora::test
