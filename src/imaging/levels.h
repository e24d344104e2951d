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

// Factors up to this size are used in 1/65536 steps (at most 0.004 level off at k = 255), so
// that a kernel can blend by integer arithmetic and give exactly the table's values.
constexpr double FIXED_FACTOR_LIMIT = 64.0;

// The fixed-point factor, 16 fractional bits.
inline int32_t fixed_factor(double factor) {
    return static_cast<int32_t>(std::floor(factor * 65536.0 + 0.5));
}

// round(F × k / 65536), halves up, for a fixed-point factor F and |k| <= 255.
inline int fixed_product(int32_t fixed, int k) {
    return (fixed * k + 32768) >> 16;
}

// d + f × (x − d) for integer d and x, by a table of round(f × k) for k in −255..255: since d is
// a whole level, rounding the product rounds the blend (products from the fixed-point factor up
// to FIXED_FACTOR_LIMIT, beyond it from the factor itself). Entries are limited to ±256, beyond
// which every result clamps anyway.
class BlendTable {
  public:
    explicit BlendTable(double factor);
    uint8_t operator()(int degenerate, int x) const {
        return clamp_level(degenerate + table_[static_cast<size_t>(x - degenerate + 255)]);
    }
    // Whether fixed() gives the table's products by arithmetic.
    bool has_fixed() const { return has_fixed_; }
    int32_t fixed() const { return fixed_; }

  private:
    std::array<int16_t, 511> table_{};
    bool has_fixed_ = false;
    int32_t fixed_ = 0;
};

// Throws std::invalid_argument unless the factor is a finite number.
void check_factor(double factor, const char* what);

}  // namespace vexlora
