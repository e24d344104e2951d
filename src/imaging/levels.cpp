/*
 * Builds a blend table of 511 rounded products, one for each difference −255..255, and rejects
 * factors that are not finite.
 */
#include "imaging/levels.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vexlora {

BlendTable::BlendTable(double factor) {
    check_factor(factor, "blend factor");
    has_fixed_ = std::abs(factor) <= FIXED_FACTOR_LIMIT;
    fixed_ = has_fixed_ ? fixed_factor(factor) : 0;
    for (int k = -255; k <= 255; ++k) {
        // The fixed-point path gives exactly what a kernel computes from fixed(). The other path
        // clamps to ±256 before rounding, which keeps the int conversion in range for huge
        // factors.
        const int product = has_fixed_ ? fixed_product(fixed_, k)
                                       : round_level(std::clamp(factor * k, -256.0, 256.0));
        table_[static_cast<size_t>(k + 255)] = static_cast<int16_t>(std::clamp(product, -256, 256));
    }
}

void check_factor(double factor, const char* what) {
    if (!std::isfinite(factor)) {
        throw std::invalid_argument(std::string("The ") + what + " must be a finite number.");
    }
}

}  // namespace vexlora
