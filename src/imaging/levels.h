#pragma once
// Shared rounding and luma rules for the 8-bit operations.

#include <array>
#include <cmath>
#include <cstdint>

namespace vexlora {

// Clamps to the 0..255 range of a channel.
inline uint8_t clamp_level(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Rounding rule for every real-valued result: to the nearest level, halves upward.
inline int round_level(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

// ITU-R BT.601 luma of one pixel, rounded to the nearest level (integer arithmetic, halves up).
inline int luma_level(int r, int g, int b) {
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// d + f × (x − d) for integer d and x, by a table of round(f × k) for k in −255..255: since d is
// a whole level, rounding the product rounds the blend. Entries are limited to ±256, beyond
// which every result clamps anyway.
class BlendTable {
  public:
    explicit BlendTable(double factor);
    uint8_t operator()(int degenerate, int x) const {
        return clamp_level(degenerate + table_[static_cast<size_t>(x - degenerate + 255)]);
    }

  private:
    std::array<int16_t, 511> table_{};
};

// Throws std::invalid_argument unless the factor is a finite number.
void check_factor(double factor, const char* what);

}  // namespace vexlora
