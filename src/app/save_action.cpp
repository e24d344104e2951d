// Placeholder until saving lands: the button follows its enabling rule and does nothing else.
#include "app/main_window.h"

namespace vexlora {

void AdvancedVexlora::save_edited_image() {}

}  // namespace vexlora
