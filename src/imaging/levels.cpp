#include "imaging/levels.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vexlora {

BlendTable::BlendTable(double factor) {
    check_factor(factor, "blend factor");
    for (int k = -255; k <= 255; ++k) {
        const double product = std::clamp(factor * k, -256.0, 256.0);
        table_[static_cast<size_t>(k + 255)] = static_cast<int16_t>(round_level(product));
    }
}

void check_factor(double factor, const char* what) {
    if (!std::isfinite(factor)) {
        throw std::invalid_argument(std::string("The ") + what + " must be a finite number.");
    }
}

}  // namespace vexlora
