#pragma once
// The one-click enhancements' computations: pure functions on the working image. Each works on
// the RGB channels (alpha dropped without compositing) and returns alpha 255.

#include <QImage>

#include "tools/tool_declaration.h"

namespace vexlora::enhancement {

constexpr double AUTO_CONTRAST_CUTOFF = 1.0;  // per cent at each end
constexpr double AUTO_BRIGHTNESS = 1.05;
constexpr double AUTO_CONTRAST = 1.1;
constexpr double AUTO_COLOUR = 1.08;
constexpr double AUTO_SHARPNESS = 1.1;
constexpr double SHARPEN_RADIUS = 2.0;
constexpr int SHARPEN_PERCENT = 150;
constexpr int SHARPEN_THRESHOLD = 3;

// Auto-contrast (1 % cutoff), then brightness, contrast, colour and sharpness by their factors.
QImage auto_enhance(const QImage& image);
// The 3 × 3 median.
QImage denoise(const QImage& image);
// Each channel balanced on its own so that its mean moves to about 128.
QImage auto_white_balance(const QImage& image);
// Unsharp mask of SHARPEN_RADIUS, SHARPEN_PERCENT and SHARPEN_THRESHOLD.
QImage smart_sharpen(const QImage& image);

extern const ToolDeclaration AUTO_ENHANCE;
extern const ToolDeclaration DENOISE;
extern const ToolDeclaration AUTO_WHITE_BALANCE;
extern const ToolDeclaration SMART_SHARPEN;

}  // namespace vexlora::enhancement
