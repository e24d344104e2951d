#pragma once

#include <QString>

#include "ui/shell/theme.h"

class QPushButton;

namespace vexlora {

constexpr int FLASH_DURATION_MS = 180;

// Paints the button pink for 180 ms after its latest click. The style it carried before the
// first of overlapping flashes comes back, unless its action set another style meanwhile.
void flash_button(QPushButton* button);

}  // namespace vexlora
