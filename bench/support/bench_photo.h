#pragma once

#include <QImage>

namespace vexlora::bench {

// The photo to measure: VEXLORA_BENCH_PHOTO if set, else a synthetic 4000 × 3000 picture with
// photo-like gradients and noise (so no operation finds a shortcut in flat areas).
const QImage& bench_photo();

}  // namespace vexlora::bench
